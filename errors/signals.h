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

// For a library call that waits on a connection, watches no flag of ours
// and, when the connection fails, connects again by itself: from
// libraryCallStarted to libraryCallEnded a termination request cuts the
// call off. One call at a time.
void libraryCallStarted(int socket);
void libraryCallEnded();
// Shuts `socket` down and withholds new descriptors from the process, so
// that the library call under way on it can neither wait nor connect
// again, and fails at once; libraryCallEnded gives them back. Safe in a
// signal handler and on another thread.
void cutOffLibraryCall(int socket);
// Set to 1 by the handler on termination, for a library's connect that
// polls a cancel flag of its caller's.
int* connectCancelFlag();

// Waits until `fd` can take at least one byte; false once termination has
// been requested instead (the write is then to be abandoned).
bool awaitWritable(int fd);

// Sleeps for `duration`, or less when termination is requested meanwhile.
void pauseUnlessTerminated(std::chrono::milliseconds duration);

// Each of these reports and clears its flag.
bool takeInterrupt();  // SIGINT from outside: Ctrl-Break during line entry
bool takeStop();       // SIGTSTP: give the terminal back, then stop
bool takeContinue();   // SIGCONT: back in raw mode, repaint
bool takeResize();     // SIGWINCH: repaint

}  // namespace quimbrel::signals
