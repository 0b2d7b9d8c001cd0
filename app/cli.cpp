#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/content_dir.h"
#include "app/play.h"
#include "app/tool_make_track.h"
#include "app/tool_validate.h"

namespace quillrun {

int RunCommandLine(int argc, char** argv) {
    CLI::App app{"Quillfen Runner: a one-touch 3D runner racing game"};
    app.set_version_flag("--version", std::string("quillrun ") + QUILLFEN_VERSION);
    app.require_subcommand(0, 1);

    PlayOptions play;
    CLI::App* playCommand = app.add_subcommand("play", "Play the game on its built-in content");
    AddPlayOptions(*playCommand, play);

    CLI::App* tool = app.add_subcommand("tool", "Authoring tools");
    tool->require_subcommand(1);
    std::string validateDir;
    CLI::App* validate = tool->add_subcommand(
        "validate", "Load every scene, template and asset and report each error");
    validate->add_option("DIR", validateDir, "Content folder (default: content/)");
    std::string trackScene, trackObject;
    CLI::App* makeTrack = tool->add_subcommand(
        "make-track", "Generate the track meshes of a scene and save them with it");
    makeTrack->add_option("SCENE", trackScene, "Scene name from the project")->required();
    makeTrack->add_option("OBJECT", trackObject, "Only the track of this object (id or name)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    if (*validate) {
        return RunValidate(
            validateDir.empty() ? DefaultContentDir() : std::filesystem::path(validateDir),
            std::cout, std::cerr);
    }
    if (*makeTrack)
        return RunMakeTrack(DefaultContentDir(), trackScene, trackObject, std::cout, std::cerr);
    if (*playCommand || app.get_subcommands().empty()) return RunPlay(play);
    return 0;
}

}  // namespace quillrun
