/*
 * Keeps text preferences and attributes in memory and mirrors them to one JSON file. A change only
 * raises dirty_; at the end of the frame Run has Save format the whole state and hand it to the
 * Writer's thread, which does the disk work. Failed writes come back through the Writer's list,
 * which ReportFailures logs and turns into unsaved_, so that a later Save writes again. Load fills
 * the maps at construction and decides whether the file may be written at all.
 */
#include "engine/services/player_prefs.h"

#include <fmt/core.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "engine/content/json_file.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using StringMap = std::map<std::string, std::string, std::less<>>;

// A valid UTF-8 text, as JSON must hold; the JSON library says so when it writes one out.
bool IsText(std::string_view text) {
    // Building a Json string does not check its bytes; dump does, and throws on invalid UTF-8.
    try {
        (void)Json(std::string(text)).dump();
        return true;
    } catch (const Json::exception&) {
        return false;
    }
}

// A missing member gives an empty map, but one entry that is not a string refuses the whole
// document, so no file is taken in part.
StringMap ReadTexts(const Json& document, const char* member) {
    StringMap texts;
    const auto it = document.find(member);
    if (it == document.end()) return texts;
    if (!it->is_object()) throw PreferencesFileError(fmt::format("'{}' is not an object", member));
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
        if (!entry->is_string()) {
            throw PreferencesFileError(fmt::format("'{}/{}' is not a text", member, entry.key()));
        }
        texts[entry.key()] = entry->get<std::string>();
    }
    return texts;
}

// "20261224-120627", the time a damaged file was set aside, in UTC.
std::string Timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    // The format yields 15 characters and a terminator, well within the 32.
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

// Writes the texts handed to it, one after the other, on a thread of its own; a text handed over
// while another waits replaces it, as only the newest state matters. It logs nothing itself (the
// log belongs to the main thread): failures wait to be taken.
class PlayerPrefs::Writer {
public:
    explicit Writer(fs::path file) : file_(std::move(file)), thread_([this] { Loop(); }) {}

    ~Writer() {
        {
            // stop_ changes under the mutex so that the thread cannot test it, miss the
            // notification and then sleep for good, which would hang the join.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();  // after writing what was still waiting
    }

    void Submit(std::string text) {
        {
            std::lock_guard lock(mutex_);
            // Replaces only a text still waiting. One being written is out of reach, as Loop has
            // moved it into a local.
            pending_ = std::move(text);
        }
        wake_.notify_one();
    }

    // Waits until everything handed over has been written (or has failed).
    void Wait() {
        std::unique_lock lock(mutex_);
        // Both tests are needed: pending_ is already empty while its text is being written, so
        // alone it would end the wait too early.
        idle_.wait(lock, [&] { return !pending_ && !writing_; });
    }

    std::vector<std::string> TakeFailures() {
        std::lock_guard lock(mutex_);
        // Empties the list as it reads it, so each failure is reported once.
        return std::exchange(failures_, {});
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // The condition is tested before sleeping, so a text submitted before the thread got
            // here, or during a write, is not missed.
            wake_.wait(lock, [&] { return stop_ || pending_; });
            // Tests pending_ rather than stop_: with both set, the text is written first and the
            // next round returns.
            if (!pending_) return;  // stopping, and nothing left to write
            std::string text = std::move(*pending_);
            pending_.reset();
            // Set before the lock is released; otherwise Wait could see nothing pending and
            // nothing being written while the file is still old.
            writing_ = true;
            // The disk work runs unlocked, so Submit on the frame's thread does not wait for it.
            lock.unlock();
            std::string failure;
            try {
                WriteFileAtomically(file_, text);
            } catch (const std::exception& error) {
                failure = error.what();
            }
            lock.lock();
            writing_ = false;
            if (!failure.empty()) failures_.push_back(std::move(failure));
            // Comes after the failure is recorded, so whoever Wait releases finds it in
            // TakeFailures.
            idle_.notify_all();
        }
    }

    const fs::path file_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<std::string> pending_;
    std::vector<std::string> failures_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: it starts once everything it uses is there
};

PlayerPrefs::PlayerPrefs(fs::path file) : file_(std::move(file)) {
    if (!file_.empty()) Load();
}

PlayerPrefs::~PlayerPrefs() {
    Flush();
}

PlayerPrefs& PlayerPrefs::Open(EngineCore& engine, const fs::path& file) {
    // A store that is already open is returned as it is, and `file` is then ignored.
    if (PlayerPrefs* open = Find(engine)) return *open;
    PlayerPrefs& prefs = engine.AddModule<PlayerPrefs>(file);
    engine.Services().Set<PlayerPrefs>(prefs);
    return prefs;
}

PlayerPrefs* PlayerPrefs::Find(const EngineCore& engine) {
    return engine.Services().Get<PlayerPrefs>();
}

std::optional<std::string> PlayerPrefs::Get(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool PlayerPrefs::Set(std::string_view key, std::string_view value) {
    // Checked here because Format would otherwise throw on such a text later, at the save, far
    // from the caller that passed it.
    if (!IsText(key) || !IsText(value)) {
        Log::Error("a preference's key and value must be UTF-8 text; the value is not stored");
        return false;
    }
    const auto it = values_.find(key);
    // Storing an equal value counts as success but leaves dirty_ alone, so it causes no write.
    if (it != values_.end() && it->second == value) return true;
    values_[std::string(key)] = std::string(value);
    dirty_ = true;
    return true;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PlayerPrefs::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

std::optional<std::string> PlayerPrefs::Attribute(std::string_view name) const {
    const auto it = attributes_.find(name);
    if (it == attributes_.end()) return std::nullopt;
    return it->second;
}

void PlayerPrefs::SetAttribute(std::string_view name, std::string_view value) {
    const auto it = attributes_.find(name);
    if (it != attributes_.end() && it->second == value) return;
    attributes_[std::string(name)] = std::string(value);
    dirty_ = true;
}

void PlayerPrefs::ClearAttributes() {
    if (attributes_.empty()) return;
    attributes_.clear();
    dirty_ = true;
}

void PlayerPrefs::Save() {
    // unsaved_ lets a Save with no new change go ahead after a failed write, when dirty_ is
    // already false again.
    if (!(dirty_ || unsaved_) || !Persistent()) return;
    // The thread starts with the first save, so a run that changes nothing never has one.
    if (!writer_) writer_ = std::make_unique<Writer>(file_);
    writer_->Submit(Format({values_, attributes_}));
    // Cleared at the handover, not when the write succeeds; a failure comes back later as
    // unsaved_.
    dirty_ = false;
    unsaved_ = false;
}

// The order matters: the state is handed over, its write is waited for, and only then are the
// failures collected.
bool PlayerPrefs::Flush() {
    Save();
    if (writer_) writer_->Wait();
    return ReportFailures();
}

bool PlayerPrefs::ReportFailures() {
    if (!writer_) return true;
    const std::vector<std::string> failures = writer_->TakeFailures();
    for (const std::string& failure : failures)
        Log::Error(fmt::format("the preferences cannot be saved: {}", failure));
    if (!failures.empty()) unsaved_ = true;
    return failures.empty();
}

std::vector<PhaseSlot> PlayerPrefs::Phases() const {
    // At the end of the frame, all the changes of one frame go out as a single write.
    return {{FramePhase::EndOfFrame, 0}};
}

void PlayerPrefs::Run(FramePhase, EngineCore&) {
    // A failure is said once, not tried again every frame: the next change tries again.
    ReportFailures();
    if (dirty_) Save();
}

std::string PlayerPrefs::Format(const Content& content) {
    Json document = Json::object();
    document["magic"] = kMagic;
    document["version"] = kVersion;
    document["attributes"] = Json::object();
    for (const auto& [name, value] : content.attributes) document["attributes"][name] = value;
    document["values"] = Json::object();
    for (const auto& [key, value] : content.values) document["values"][key] = value;
    return document.dump(2) + "\n";
}

PlayerPrefs::Content PlayerPrefs::Parse(std::string_view text) {
    Json document;
    try {
        document = ParseJson(text, "preferences");
    } catch (const ContentError& error) {
        // Rethrown as this store's own error type, the only one Load catches to set a file aside.
        throw PreferencesFileError(error.Reason());
    }
    if (!document.is_object()) throw PreferencesFileError("it is not a JSON object");
    const auto magic = document.find("magic");
    if (magic == document.end() || *magic != kMagic)
        throw PreferencesFileError("it is not a preferences file (no magic)");
    const auto version = document.find("version");
    // A version written as 1.0 is refused too, since JSON reads it as a floating-point number.
    if (version == document.end() || !version->is_number_integer())
        throw PreferencesFileError("it has no format version");
    if (*version != kVersion) {
        throw PreferencesFileError(fmt::format("its format version is {}, and this build reads {}",
                                               version->dump(), kVersion));
    }
    // Format writes just these four members, so anything else accepted here would be lost at the
    // next save.
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "magic" && it.key() != "version" && it.key() != "attributes" &&
            it.key() != "values")
            throw PreferencesFileError(fmt::format("it has an unknown member '{}'", it.key()));
    }
    return {ReadTexts(document, "values"), ReadTexts(document, "attributes")};
}

void PlayerPrefs::Load() {
    RemoveStaleTemporaries();
    std::error_code error;
    const fs::file_status status = fs::status(file_, error);
    if (status.type() == fs::file_type::not_found) return;  // the first run
    std::ifstream in;
    if (status.type() == fs::file_type::regular) in.open(file_, std::ios::binary);
    const int reason = status.type() == fs::file_type::regular ? errno : EISDIR;
    std::ostringstream text;
    // An empty file sets the fail bit on `text`, not on `in`, so it goes on to Parse as an empty
    // text.
    if (in) text << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        // Makes Persistent false, so Save writes nothing over the file for the rest of the run.
        readOnly_ = true;
        Log::Error(fmt::format(
            "the preferences in {} cannot be read ({}); this run keeps its preferences in memory "
            "and leaves the file as it is",
            file_.string(),
            status.type() == fs::file_type::regular ? FileErrorReason(reason)
                                                    : "it is not a file"));
        return;
    }
    try {
        // Parsed into a local first: if it throws, neither map has been touched.
        Content content = Parse(text.str());
        values_ = std::move(content.values);
        attributes_ = std::move(content.attributes);
    } catch (const PreferencesFileError& refused) {
        SetAside(refused.what());
    }
}

fs::path PlayerPrefs::SetAside(std::string_view reason) {
    // A write still under way could otherwise put a new file at this path around the rename below.
    if (writer_) writer_->Wait();
    values_.clear();
    attributes_.clear();
    // The emptied state is not a change to save; a new file appears only after the next change.
    dirty_ = false;
    if (file_.empty()) return {};
    fs::path aside = file_;
    aside += ".corrupt-" + Timestamp();
    std::error_code error;
    // A rename may replace an existing target, so a second file set aside within the same second
    // gets "-2" after its time, a third "-3".
    for (int n = 2; fs::exists(aside, error); ++n) {
        aside = file_;
        aside += fmt::format(".corrupt-{}-{}", Timestamp(), n);
    }
    fs::rename(file_, aside, error);
    if (error) {
        // The unusable file is still in place, and a later save would overwrite it.
        readOnly_ = true;
        Log::Error(fmt::format(
            "the preferences in {} cannot be used ({}) nor set aside ({}); this run starts with "
            "defaults, keeps its preferences in memory and leaves the file as it is",
            file_.string(), reason, error.message()));
        return {};
    }
    Log::Warning(fmt::format(
        "the preferences in {} cannot be used ({}); they are kept as {} and the game starts "
        "with defaults",
        file_.string(), reason, aside.filename().string()));
    return aside;
}

// A write that was cut short leaves its temporary file behind (".tmp-" and six characters).
void PlayerPrefs::RemoveStaleTemporaries() const {
    std::error_code error;
    // A bare file name has an empty parent path, which cannot be listed, so the current folder
    // stands in.
    const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    const std::string prefix = file_.filename().string() + ".tmp-";
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // For "preferences.json", "preferences.json.tmp-a1b2c3" matches; a longer or shorter
        // ending is left alone.
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) {
            std::error_code ignored;
            // A file that cannot be removed does not stop the start; the next one tries again.
            fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace engine
