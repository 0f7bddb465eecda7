// Fatal errors: the platform owns the way out of a state the game cannot go
// on from, as it owns the window the message is shown in.
#include <cstdlib>

#include "platform/platform.h"

namespace {

void (*fatalErrorHandler)() = nullptr;

[[noreturn]] void ExitProcess(int status) { std::exit(status); }

void (*fatalErrorExit)(int status) = ExitProcess;

}  // namespace

void SetFatalErrorHandler(void (*handler)()) { fatalErrorHandler = handler; }

void SetFatalErrorExit(void (*exitProcess)(int status)) {
    fatalErrorExit = exitProcess ? exitProcess : ExitProcess;
}

void FatalError(const char* message) {
    PrintDebugText(message);
    PresentFrame();  // the frame drawn so far, with the message over it
    WaitAnyKey();
    if (fatalErrorHandler)
        fatalErrorHandler();
    StopPlatform();
    fatalErrorExit(1);
    std::exit(1);  // an exit that returned has not ended the process
}
