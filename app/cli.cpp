#include "app/cli.h"

#include <fmt/core.h>

#include <CLI/CLI.hpp>

#include "app/play.h"

namespace quillrun {

int RunCommandLine(int argc, char** argv) {
    CLI::App app{"Quillfen Runner: a one-touch 3D runner racing game"};
    app.set_version_flag("--version", std::string("quillrun ") + QUILLFEN_VERSION);
    app.require_subcommand(0, 1);

    PlayOptions play;
    CLI::App* playCommand = app.add_subcommand("play", "Play the game on its built-in content");
    AddPlayOptions(*playCommand, play);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    if (*playCommand || app.get_subcommands().empty()) return RunPlay(play);
    return 0;
}

}  // namespace quillrun
