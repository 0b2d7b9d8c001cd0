#include "app/cli.h"

int main(int argc, char** argv) {
    return quillrun::RunCommandLine(argc, argv);
}
