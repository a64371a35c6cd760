#pragma once
// An abnormal end: an exception nobody catches (a failed allocation where
// nothing reports it, a throw out of a destructor) or a crash (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT). The owners that normally give the
// terminal and the printer line back never run then, so each line whose
// modes the program changed is registered here, and this one place puts
// them back before the program ends the way it would have ended anyway.

#include <string_view>

struct termios;

namespace quimbrel::abnormal_end {

// Once at start: the terminate handler and the handlers of the crash signals.
void install();

// Until released, an abnormal end first writes `farewell` to `fd` (what
// resets the screen: colours, the cursor; as much as the line takes at
// once) and then gives it `modes` back. Returns the registration, -1 when
// every place is taken (the line is then only restored the normal way).
int keepModes(int fd, const termios& modes, std::string_view farewell = {});
void release(int registration);

// What the handlers do; async-signal-safe. Each line is restored once.
void restoreLines();

}  // namespace quimbrel::abnormal_end
