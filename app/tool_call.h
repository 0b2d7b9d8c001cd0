#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace quillrun {

struct CallOptions {
    std::filesystem::path contentDir;
    std::string scene;
    std::string target;     // "#id/Type": the component of the object with that content id
    std::string operation;  // a registered editor operation of the component's class
    std::vector<std::string> arguments;  // the operation's parameters, as text
    std::vector<std::string> sets;       // "field=json": authored fields set before it runs
    bool save = false;
};

// Opens a scene of the project for editing (no physics steps, no game code but what works while
// editing), sets the given fields of the target component, runs the operation on it and, with
// `save`, writes back the scene, the meshes it made (as "meshes/<scene>/<object id>") and every
// asset it changed, each file atomically. Returns the exit code: 0; 1 when the content refuses or
// the operation logs an error (nothing is saved then); 2 for a scene, object, component,
// operation, argument or field that does not exist, each named with what does.
int RunToolCall(const CallOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace quillrun
