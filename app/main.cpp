/*
 * Passes the arguments and the window opener to the command line.
 */
#include "app/cli.h"
#include "app/window/window_display.h"

int main(int argc, char** argv) {
    return quillrun::RunCommandLine(argc, argv, quillrun::OpenWindowDisplay);
}
