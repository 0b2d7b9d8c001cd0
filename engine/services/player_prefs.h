#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/module.h"

namespace engine {

class EngineCore;

// A preferences file that cannot be taken: not JSON, not ours, or of a version we do not know.
class PreferencesFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The player's preferences: text values by key, kept in one file of the data folder.
//
// Values change in memory; the file is rewritten whole after a frame that changed something (or
// at Save, or when the store goes), through a temporary file that is flushed and renamed over the
// old one, and the folder flushed, so a crash or a kill at any moment leaves the old state or the
// new one on disk, never a mixture. A frame that changes nothing writes nothing. The writing
// itself happens on a thread of the store's own, so that the frame does not wait for the disk:
// the frame formats the file's text and hands it over, and a newer text replaces one not yet
// written.
//
// A file that cannot be taken is set aside under a name of its own (the file's name with
// ".corrupt-<UTC time>") and the store starts empty; one that cannot even be read is left where
// it is, and the store keeps its values in memory only rather than write over it.
//
// Besides the values, the file carries attributes: settings of whoever layers a store over this
// one (the encrypted store's key derivation). Deleting every key leaves them.
class PlayerPrefs : public EngineModule {
public:
    // What the file starts with; the version of its layout.
    static constexpr std::string_view kMagic = "quillfen-preferences";
    static constexpr int kVersion = 1;

    // Opens the file (which need not exist yet); an empty path keeps everything in memory.
    explicit PlayerPrefs(std::filesystem::path file);
    // Writes what is pending.
    ~PlayerPrefs() override;

    // The engine's preferences, kept in `file`: opened on first use and saved at the end of
    // every frame that changed them, until the engine goes.
    static PlayerPrefs& Open(EngineCore& engine, const std::filesystem::path& file);
    // The engine's preferences, or null before Open.
    static PlayerPrefs* Find(const EngineCore& engine);

    std::optional<std::string> Get(std::string_view key) const;
    bool HasKey(std::string_view key) const { return values_.count(std::string(key)) != 0; }
    // Keys and values are text as JSON holds it: valid UTF-8. Anything else is refused with an
    // error in the log (false), and nothing changes.
    bool Set(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    // Wipes every key; the attributes stay.
    void DeleteAll();
    const std::map<std::string, std::string, std::less<>>& Values() const { return values_; }

    std::optional<std::string> Attribute(std::string_view name) const;
    void SetAttribute(std::string_view name, std::string_view value);
    void ClearAttributes();

    // Hands the file's text to the writer if something changed since the last save.
    void Save();
    // Saves and waits until the file on disk holds what was handed over; false when that write
    // failed. A failed write is logged as an error (by Flush, or at the end of the next frame)
    // and tried again at the next change, Flush or when the store goes.
    bool Flush();
    bool HasPendingChanges() const { return dirty_; }

    // Sets the file aside, as for a file that cannot be taken, and starts empty; for a layered
    // store that finds the file's content unusable. Returns where it went (empty when in memory).
    std::filesystem::path SetAside(std::string_view reason);

    const std::filesystem::path& File() const { return file_; }
    // Whether the values reach a file: false in memory, and after a file that could not be read.
    bool Persistent() const { return !file_.empty() && !readOnly_; }

    // The file's text for these values and attributes, and back. Parse throws
    // PreferencesFileError saying what is wrong with the text.
    struct Content {
        std::map<std::string, std::string, std::less<>> values;
        std::map<std::string, std::string, std::less<>> attributes;
    };
    static std::string Format(const Content& content);
    static Content Parse(std::string_view text);

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;

private:
    class Writer;

    void Load();
    void RemoveStaleTemporaries() const;
    // Logs the writes that failed since the last look; true when there were none.
    bool ReportFailures();

    std::filesystem::path file_;
    std::map<std::string, std::string, std::less<>> values_;
    std::map<std::string, std::string, std::less<>> attributes_;
    bool dirty_ = false;
    bool unsaved_ = false;  // a write failed: the next save writes everything again
    bool readOnly_ = false;
    std::unique_ptr<Writer> writer_;
};

}  // namespace engine
