#pragma once

// Runs a program as a process of its own, as a player or a script starts it, and gathers what
// it prints and how it ends.

#include <string>
#include <vector>

namespace testing_support {

struct Outcome {
    int code = -1;
    std::string out, errors;
};

// `args[0]` is the program's path; both output streams are read as they come, so that neither
// fills while the other waits.
Outcome RunProgram(std::vector<std::string> args);

}  // namespace testing_support
