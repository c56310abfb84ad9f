// Starting the program an event names: the event text is the program's name,
// looked up along PATH, started with no arguments, without a shell, detached
// from us in a session of its own.
#pragma once

#include <functional>
#include <string>

#include "core/window_texts.h"

namespace quillo {

class ProgramLauncher {
public:
    // Starts `program` (the event text, code page 850, converted to UTF-8 for
    // the file system) with only its own name as argv[0], stdin, stdout and
    // stderr on /dev/null, default signal handling and an empty signal mask,
    // and none of our other descriptors. Returns at once; a detached
    // thread collects the child when it ends, so no zombie is left. False,
    // with the system's reason in `error`, when the program cannot be run.
    static bool startProgram(const std::string& program, std::string& error);
};

// Makes the one start attempt on a thread of its own and returns at once.
// When the start fails, `reportFailure` is called on that thread (on the
// caller's, at once, when no thread can be made) with the box of
// programStartFailureBox in the language set when this is called; the caller
// hands it on to the thread that shows messages.
void launchProgramInBackground(const std::string& program, std::function<void(MessageBoxTexts box)> reportFailure);

}  // namespace quillo
