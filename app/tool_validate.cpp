#include "app/tool_validate.h"

#include <fmt/core.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/runtime/engine.h"

namespace quillrun {
namespace {

namespace fs = std::filesystem;

// The JSON files under a folder as content paths ("runners/Runner"), sorted.
std::vector<std::string> ContentPaths(const fs::path& folder) {
    std::vector<std::string> paths;
    if (!fs::is_directory(folder)) return paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        fs::path relative = fs::relative(entry.path(), folder);
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

class Validation {
public:
    explicit Validation(const fs::path& root) : root_(root) {}

    void Run() {
        try {
            engine::ApplyProject(engine_, engine::LoadProject(root_));
        } catch (const engine::ContentError& error) {
            Report(error.what());
        }
        CheckListedScenes();
        for (const std::string& path : ContentPaths(root_ / "scenes"))
            CheckScene("scenes/" + path + ".json");
        for (const std::string& path : ContentPaths(root_ / "templates")) {
            Try([&] { engine_.Assets().LoadTemplate(path); });
            ++templates_;
        }
        for (const std::string& path : ContentPaths(root_ / "assets")) {
            Try([&] { engine_.Assets().Load(path); });
            ++assets_;
        }
    }

    const std::vector<std::string>& Errors() const { return errors_; }
    std::string Summary() const {
        return fmt::format("checked {} scenes, {} templates and {} assets: {} {}", scenes_,
                           templates_, assets_, errors_.size(),
                           errors_.size() == 1 ? "error" : "errors");
    }

private:
    void CheckListedScenes() {
        const auto& scenes = engine_.Project().scenes;
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            if (!fs::exists(root_ / scenes[i].file)) {
                Report(fmt::format("project.json: /scenes/{}/file: there is no file '{}'", i,
                                   scenes[i].file));
            }
        }
    }

    // A scene is read into a scratch scene and dropped again: validation runs no game code.
    void CheckScene(const std::string& file) {
        ++scenes_;
        Try([&] {
            engine::Scene scratch(engine_, file);
            engine::SceneReader reader(engine_, file, scratch);
            for (engine::SceneObject* root :
                 reader.Read(engine::ReadJsonFile(root_ / file, file))) {
                engine_.GetLifecycle().DestroyNow(*root);
            }
        });
    }

    template <class Fn>
    void Try(Fn&& fn) {
        try {
            fn();
        } catch (const engine::ContentError& error) {
            Report(error.what());
        } catch (const std::exception& error) {
            Report(error.what());
        }
    }

    // A broken asset linked from several files is one error, not one per file.
    void Report(const std::string& line) {
        if (seen_.insert(line).second) errors_.push_back(line);
    }

    fs::path root_;
    engine::Engine engine_;
    std::vector<std::string> errors_;
    std::set<std::string> seen_;
    int scenes_ = 0, templates_ = 0, assets_ = 0;
};

}  // namespace

int RunValidate(const fs::path& contentDir, std::ostream& out, std::ostream& errors) {
    if (!fs::is_directory(contentDir)) {
        errors << contentDir.string() << ": not a folder\n";
        return 1;
    }
    engine::CapturedLog quiet;  // the loaders' own log lines would repeat the errors
    Validation validation(contentDir);
    validation.Run();
    for (const std::string& line : validation.Errors()) errors << line << '\n';
    out << validation.Summary() << '\n';
    return validation.Errors().empty() ? 0 : 1;
}

}  // namespace quillrun
