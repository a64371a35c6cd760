#pragma once
// Signals, turned into flags. The handlers only record what arrived and wake
// whoever waits on wakeFd(); the work happens in the main flow.

namespace quimbrel::signals {

void install();

// A readable descriptor while signals are pending: poll it next to the
// input or the printer so that a wait ends when a signal arrives.
int wakeFd();
void drainWake();

// SIGTERM, SIGHUP or SIGQUIT arrived: the program must end quietly.
bool terminationRequested();
// Throws QuietEnding when termination was requested.
void endIfTerminationRequested();

// Each of these reports and clears its flag.
bool takeInterrupt();   // SIGINT from outside: Ctrl-Break during line entry
bool takeStop();        // SIGTSTP: give the terminal back, then stop
bool takeContinue();    // SIGCONT: back in raw mode, repaint
bool takeResize();      // SIGWINCH: repaint

}  // namespace quimbrel::signals
