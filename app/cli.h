#pragma once

#include "app/play.h"

namespace quillrun {

// Parses the command line and runs the chosen subcommand; returns the process exit code. `play`
// opens its window through `openDisplay`; without one it always runs headless.
int RunCommandLine(int argc, char** argv, const DisplayOpener& openDisplay = {});

}  // namespace quillrun
