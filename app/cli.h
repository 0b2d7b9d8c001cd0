#pragma once

namespace quillrun {

// Parses the command line and runs the chosen subcommand; returns the process exit code.
int RunCommandLine(int argc, char** argv);

}  // namespace quillrun
