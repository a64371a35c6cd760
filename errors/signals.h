#pragma once
// Signals, turned into flags. The handlers only record what arrived and wake
// whoever waits; the work happens in the main flow.
//
// The rule every part of the program follows:
// - SIGTERM, SIGHUP and SIGQUIT end the program quietly at any moment, within
//   a tenth of a second: the terminal and the printer line get their modes
//   back, nothing more is sent to the printer, no report, no key prompt.
//   Every wait that can last (a key, the printer, a connect, a terminal that
//   does not take output, the pause before the key prompt) watches
//   terminationFd() or checks terminationRequested() after each interrupted
//   call, and a write that would block is abandoned once termination is due.
// - SIGINT is the Ctrl-Break key: the keyboards deliver it as that key, line
//   entry ends with "*Break*", and everywhere else it is discarded like any
//   other key (at the yes/no prompts, with the keys typed ahead of the key
//   prompt, before the form is first drawn).
// - SIGTSTP, SIGCONT and SIGWINCH are acted on at the next key wait.
// - SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT are crashes: the terminal
//   and the printer line get their modes back (errors/abnormal_end), then
//   the signal ends the program as it would have.
// - The handlers are installed without SA_RESTART, so that a blocking call
//   returns EINTR and the loop around it looks at the flags.

#include <chrono>

namespace quimbrel::signals {

void install();

// A readable descriptor while signals are pending: poll it next to the
// input or the printer so that a wait ends when a signal arrives.
int wakeFd();
void drainWake();

// Readable for good once termination has been requested; never drained, so
// any number of waits can watch it without a race.
int terminationFd();

// SIGTERM, SIGHUP or SIGQUIT arrived: the program must end quietly.
bool terminationRequested();
// Throws QuietEnding when termination was requested.
void endIfTerminationRequested();

// For a library that waits on a connection and watches no flag of ours:
// once termination is requested the handler shuts the connection down, so
// that the library's wait ends at once with a failure. One connection at a
// time; -1 for none, set before the connection is closed.
void shutDownOnTermination(int socket);
// Set to 1 by the handler on termination, for a library's connect that
// polls a cancel flag of its caller's.
int* connectCancelFlag();

// Waits until `fd` can take at least one byte; false once termination has
// been requested instead (the write is then to be abandoned).
bool awaitWritable(int fd);

// Sleeps for `duration`, or less when termination is requested meanwhile.
void pauseUnlessTerminated(std::chrono::milliseconds duration);

// Each of these reports and clears its flag.
bool takeInterrupt();   // SIGINT from outside: Ctrl-Break during line entry
bool takeStop();        // SIGTSTP: give the terminal back, then stop
bool takeContinue();    // SIGCONT: back in raw mode, repaint
bool takeResize();      // SIGWINCH: repaint

}  // namespace quimbrel::signals
