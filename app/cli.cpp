/*
 * Builds the whole command line, parses it once and runs the one command chosen. Options are bound
 * to local variables that parsing fills in, and the chain of checks after it hands them to that
 * command's function, whose result becomes the exit code. The tool commands get their content
 * folder resolved through ContentDir here, while the others receive their options as parsed.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/balance.h"
#include "app/content_dir.h"
#include "app/edit.h"
#include "app/play.h"
#include "app/prefs.h"
#include "app/race.h"
#include "app/tool_bake_navmesh.h"
#include "app/tool_call.h"
#include "app/tool_make_models.h"
#include "app/tool_make_track.h"
#include "app/tool_new_terrain.h"
#include "app/tool_validate.h"

namespace quillrun {
namespace {

// Help text only; the folder itself is chosen by ContentDir, so the two have to be kept in step.
constexpr const char* kContentHelp =
    "Content folder (default: $QUILLFEN_CONTENT_DIR, else ./content when it has a project.json, "
    "else the built-in content)";

// Usage errors exit with 2, as command-line tools do; --help and --version with 0.
constexpr int kUsageError = 2;

}  // namespace

// Order matters: declare the variables, register the commands, parse, then dispatch. openDisplay
// goes only to the commands that may need a window: edit, race and play.
int RunCommandLine(int argc, char** argv, const DisplayOpener& openDisplay) {
    CLI::App app{"Quillfen Runner: a one-touch 3D runner racing game"};
    app.set_version_flag("--version", std::string("quillrun ") + QUILLFEN_VERSION);
    // At most one command; giving none is allowed and falls through to RunPlay at the end.
    app.require_subcommand(0, 1);
    app.footer(
        "Every command reads the content folder given by --content, else "
        "$QUILLFEN_CONTENT_DIR, else ./content when it has a project.json, else the built-in "
        "content of the source tree quillrun was built from. Usage errors exit with 2.");

    // CLI11 keeps references to the option variables, so this and those below stay in the
    // function's own scope, where they outlive the parse.
    PlayOptions play;
    CLI::App* playCommand = app.add_subcommand(
        "play",
        "Play the game on its content, in a window when a display is present, else headless "
        "(the command when none is given)");
    AddPlayOptions(*playCommand, play);

    PrefsOptions prefs;
    AddPrefsCommand(app, prefs);

    RaceOptions race;
    AddRaceCommand(app, race);

    BalanceOptions balance;
    AddBalanceCommand(app, balance);

    EditOptions edit;
    // Kept apart from edit so that an empty vector can mean the option was not given; they are
    // turned into vectors of the engine after parsing.
    std::vector<float> editFrom, editTo;
    CLI::App* editCommand = app.add_subcommand(
        "edit",
        "Open a scene for editing in a window: its paths, terrain and the tools' drawing, seen "
        "through a free camera (W A S D, Q E, drag to turn); nothing of the game runs and "
        "nothing is saved");
    editCommand->add_option("SCENE", edit.scene, "Scene name from the project")->required();
    editCommand->add_option("--content", edit.contentDir, kContentHelp);
    editCommand->add_option("--screenshot", edit.screenshotFile,
                            "Write the third frame drawn as a PNG file and end");
    editCommand->add_option("--from", editFrom, "Where the view starts, X Y Z")->expected(3);
    editCommand->add_option("--to", editTo, "What the view looks at, X Y Z")->expected(3);

    CLI::App* tool = app.add_subcommand("tool", "Authoring tools");
    // The tool command does nothing by itself, so using it without one of its own commands is a
    // usage error.
    tool->require_subcommand(1);
    // The folder may be given in two ways. Each has its own variable so that a clash between them
    // can be noticed after parsing.
    std::string validateDir, validateContent;
    CLI::App* validate = tool->add_subcommand(
        "validate",
        "Load every file any command could load (project, scenes, templates, assets) and report "
        "each error; exit 1 on any");
    validate->add_option("DIR", validateDir, "Content folder, as --content");
    validate->add_option("--content", validateContent, kContentHelp);
    std::string trackScene, trackObject, trackContent;
    CLI::App* makeTrack = tool->add_subcommand(
        "make-track",
        "Generate the track meshes of a scene and save them with it, in the content folder");
    makeTrack->add_option("SCENE", trackScene, "Scene name from the project")->required();
    makeTrack->add_option("OBJECT", trackObject, "Only the track of this object (id or name)");
    makeTrack->add_option("--content", trackContent, kContentHelp);
    std::string modelsContent;
    CLI::App* makeModels = tool->add_subcommand(
        "make-models",
        "Make the runners' low-poly models and store them as assets/models/<skin>.glb, in the "
        "content folder");
    makeModels->add_option("--content", modelsContent, kContentHelp);
    std::string navScene, navContent;
    CLI::App* bakeNavMesh = tool->add_subcommand(
        "bake-navmesh",
        "Build the navigation mesh of a scene from its geometry and store it beside the scene, in "
        "the content folder");
    bakeNavMesh->add_option("SCENE", navScene, "Scene name from the project")->required();
    bakeNavMesh->add_option("--content", navContent, kContentHelp);

    CallOptions call;
    // Held separately because call.contentDir takes the resolved folder, which is set just before
    // the call.
    std::string callContent;
    CLI::App* callCommand = tool->add_subcommand(
        "call",
        "Open a scene for editing, run an editor operation of one of its components (Make, "
        "Spawn, Paint, Apply, ...) and, with --save, write the scene and what the operation "
        "changed back into the content folder");
    callCommand->add_option("SCENE", call.scene, "Scene name from the project")->required();
    callCommand->add_option("TARGET", call.target, "The component: '#<object id>/<type>'")
        ->required();
    callCommand->add_option("OPERATION", call.operation, "The editor operation to run")->required();
    callCommand->add_option("ARGS", call.arguments, "The operation's arguments, if it takes any");
    callCommand->add_option("--set", call.sets,
                            "FIELD=VALUE: set an authored field of the component first (the "
                            "value as JSON; read-only fields are refused)");
    callCommand->add_flag("--save", call.save, "Write the scene and the changed assets back");
    callCommand->add_option("--content", callContent, kContentHelp);

    std::string terrainPath, terrainContent;
    int terrainResolution = 513;
    // Always three values: either these or the three that the option's expected(3) demands, so the
    // indexing at the call is within bounds.
    std::vector<float> terrainSize{500, 20, 500};
    CLI::App* newTerrain = tool->add_subcommand(
        "new-terrain",
        "Write a flat terrain data file (assets/PATH.terrain) into the content folder, for a "
        "scene's terrain to link to and its tools to paint");
    newTerrain->add_option("PATH", terrainPath, "Asset path, such as terrain/race")->required();
    newTerrain->add_option("--resolution", terrainResolution, "Height samples a side")
        ->capture_default_str();
    newTerrain->add_option("--size", terrainSize, "Width, height range and length, world units")
        ->expected(3)
        ->capture_default_str();
    newTerrain->add_option("--content", terrainContent, kContentHelp);

    // Only parsing and the check of validate's two folders are covered; exceptions from the
    // commands themselves are not caught here.
    try {
        app.parse(argc, argv);
        // Giving the same folder both ways is accepted, compared as typed. The error is thrown
        // inside the try so that it is printed and turned into an exit code like CLI11's own.
        if (!validateDir.empty() && !validateContent.empty() && validateDir != validateContent)
            throw CLI::ValidationError("DIR and --content name different folders");
    } catch (const CLI::ParseError& error) {
        // CLI11 reports --help and --version as exceptions too; exit prints the text and returns 0
        // for them. Its various error codes all become 2.
        const int code = app.exit(error);
        return code == 0 ? 0 : kUsageError;
    }
    // A CLI::App converts to true when its command was given on the command line. At most one
    // command can be, so the order of these checks does not decide the outcome.
    if (*validate) {
        // Either --content or DIR is used; when both are empty, ContentDir gets the empty name and
        // makes its own choice.
        return RunValidate(ContentDir(validateContent.empty() ? validateDir : validateContent),
                           std::cout, std::cerr);
    }
    if (*makeTrack) {
        return RunMakeTrack(ContentDir(trackContent), trackScene, trackObject, std::cout,
                            std::cerr);
    }
    if (*editCommand) {
        // The size is 3 or 0 here, and without the option edit.from keeps the value it started
        // with.
        if (editFrom.size() == 3)
            edit.from = engine::Vector3{editFrom[0], editFrom[1], editFrom[2]};
        if (editTo.size() == 3) edit.to = engine::Vector3{editTo[0], editTo[1], editTo[2]};
        // The content folder goes along inside edit as typed, not through ContentDir as for the
        // tools.
        return RunEdit(edit, openDisplay, std::cout, std::cerr);
    }
    if (*newTerrain) {
        return RunNewTerrain(ContentDir(terrainContent), terrainPath, terrainResolution,
                             {terrainSize[0], terrainSize[1], terrainSize[2]}, std::cout,
                             std::cerr);
    }
    if (*callCommand) {
        call.contentDir = ContentDir(callContent);
        return RunToolCall(call, std::cout, std::cerr);
    }
    if (*makeModels) return RunMakeModels(ContentDir(modelsContent), std::cout, std::cerr);
    if (*bakeNavMesh) return RunBakeNavMesh(ContentDir(navContent), navScene, std::cout, std::cerr);
    // These commands are registered by their own Add functions, which leave no pointer here, so
    // they are found by name. The strings must match the registered ones.
    if (app.got_subcommand("prefs")) return RunPrefs(prefs, std::cout, std::cerr);
    if (app.got_subcommand("race")) return RunRaceCommand(race, std::cout, std::cerr, openDisplay);
    if (app.got_subcommand("balance")) return RunBalanceCommand(balance, std::cout, std::cerr);
    // Reached both for the play command and for no command at all.
    return RunPlay(play, openDisplay);
}

}  // namespace quillrun
