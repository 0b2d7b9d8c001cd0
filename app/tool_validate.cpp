#include "app/tool_validate.h"

#include <fmt/core.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/content_dir.h"
#include "engine/content/asset_database.h"
#include "engine/content/asset_importers.h"
#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/runtime/engine.h"

namespace quillrun {
namespace {

namespace fs = std::filesystem;

class Validation {
public:
    explicit Validation(const fs::path& root) : root_(root) {}

    void Run() {
        // Everything else is read by the project's rules (layers, scenes): after an error here
        // the rest would only repeat it in other words.
        try {
            engine::ApplyProject(engine_, engine::LoadProject(root_));
        } catch (const std::exception& error) {
            Report(Describe(error));
            return;
        }
        // Every scene the project lists, wherever its file is, and every file under scenes/,
        // in the order of their paths.
        std::set<std::string> sceneFiles;
        const auto& listed = engine_.Project().scenes;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (sceneFiles.insert(listed[i].file).second) listedAt_[listed[i].file] = i;
        }
        for (const std::string& path : ContentPaths("scenes"))
            sceneFiles.insert("scenes/" + path + ".json");
        for (const std::string& file : sceneFiles) CheckScene(file);
        for (const std::string& path : ContentPaths("templates")) {
            Try([&] { engine_.Assets().LoadTemplate(path); });
            ++templates_;
        }
        for (const std::string& path : ContentPaths("assets")) {
            Try([&] { engine_.Assets().Load(path); });
            ++assets_;
        }
    }

    const std::vector<std::string>& Errors() const { return errors_; }
    std::string Summary() const {
        return fmt::format("checked {} scenes, {} templates and {} assets in {}: {} {}", scenes_,
                           templates_, assets_, root_.string(), errors_.size(),
                           errors_.size() == 1 ? "error" : "errors");
    }

private:
    // The JSON files under a folder of the content as content paths ("runners/Runner"), and under
    // assets/ the files an importer takes ("videos/logo.webm"), sorted.
    // Symlinked folders are followed as the loaders follow them, once each, as long as they stay
    // inside the content folder; a folder that cannot be read is an error of its own. Folders are
    // walked in name order, so that errors come out in the same order everywhere.
    std::vector<std::string> ContentPaths(const std::string& folder) {
        std::vector<std::string> paths;
        std::error_code error;
        if (!fs::exists(root_ / folder, error)) return paths;
        std::vector<std::string> pending{""};  // relative to the folder
        std::set<fs::path> visited;
        while (!pending.empty()) {
            const std::string relative = pending.back();
            pending.pop_back();
            const std::string shown = relative.empty() ? folder : folder + "/" + relative;
            const fs::path real = fs::weakly_canonical(root_ / shown, error);
            if (!error && !visited.insert(real).second) continue;  // reached again by a symlink
            std::vector<fs::directory_entry> entries;
            for (fs::directory_iterator it(root_ / shown, error), end; !error && it != end;
                 it.increment(error)) {
                entries.push_back(*it);
            }
            if (error) {
                Report(fmt::format("{}: the folder cannot be read: {}", shown,
                                   engine::FileErrorReason(error.value())));
                continue;
            }
            std::sort(entries.begin(), entries.end());
            std::vector<std::string> folders;
            for (const fs::directory_entry& entry : entries) {
                const std::string name = entry.path().filename().string();
                const std::string child = relative.empty() ? name : relative + "/" + name;
                std::error_code statusError;
                if (entry.is_directory(statusError)) {
                    if (!entry.is_symlink(statusError) || InsideContent(folder + "/" + child))
                        folders.push_back(child);
                } else if (entry.path().extension() == ".json") {
                    // Files, and symlinks whatever they lead to: the loader says what is wrong.
                    paths.push_back(fs::path(child).replace_extension().generic_string());
                } else if (folder == "assets" && engine::FindAssetImporter(child)) {
                    paths.push_back(fs::path(child).generic_string());  // a clip, an image
                }
            }
            pending.insert(pending.end(), folders.rbegin(), folders.rend());
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    bool InsideContent(const std::string& relative) {
        try {
            engine::ContentFile(root_, relative);
            return true;
        } catch (const engine::ContentFileError& error) {
            Report(error.what());
            return false;
        }
    }

    // A scene is read into a scratch scene and dropped again: validation runs no game code.
    void CheckScene(const std::string& file) {
        ++scenes_;
        try {
            engine::Scene scratch(engine_, file);
            engine::SceneReader reader(engine_, file, scratch);
            for (engine::SceneObject* root : reader.Read(engine::ReadContentFile(root_, file)))
                engine_.GetLifecycle().DestroyNow(*root);
        } catch (const engine::ContentFileError& unreadable) {
            // A listed scene that cannot be read is the project's error, at its entry.
            auto listed = listedAt_.find(file);
            if (listed == listedAt_.end() || unreadable.File() != file) {
                Report(unreadable.what());
            } else {
                Report(fmt::format("project.json: /scenes/{}/file: {}: {}", listed->second, file,
                                   unreadable.Reason()));
            }
        } catch (const std::exception& error) {
            Report(Describe(error));
        }
    }

    template <class Fn>
    void Try(Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& error) {
            Report(Describe(error));
        }
    }

    // A broken asset linked from several files is one error, not one per file.
    void Report(const std::string& line) {
        if (seen_.insert(line).second) errors_.push_back(line);
    }

    fs::path root_;
    engine::Engine engine_;
    std::map<std::string, std::size_t> listedAt_;  // scene file -> its index in the project
    std::vector<std::string> errors_;
    std::set<std::string> seen_;
    int scenes_ = 0, templates_ = 0, assets_ = 0;
};

}  // namespace

int RunValidate(const fs::path& contentDir, std::ostream& out, std::ostream& errors) {
    if (const std::string refused = CheckContentFolder(contentDir); !refused.empty()) {
        errors << refused << '\n';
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
