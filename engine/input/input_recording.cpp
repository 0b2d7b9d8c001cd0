/*
 * Writes and reads input recordings as text with one JSON object per line: a header with the level
 * and seed, then one line per frame with its time step and events. ToText and Parse mirror each
 * other, so a change to the format has to be made in both. Parse hands each line to a LineReader,
 * which checks fields strictly and reports failures with the line number, and collects the frames
 * through AddFrame. InputReplay then plays a recording back as an input source, one recorded frame
 * for each call of Collect.
 */
#include "engine/input/input_recording.h"

#include <fmt/core.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/content_error.h"
#include "engine/content/json_file.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

// Written into each header and required by ReadHeader; changing it makes existing recordings
// unreadable.
constexpr std::string_view kFormat = "quillfen-input";

struct NamedType {
    std::string_view name;
    InputEvent::Type type;
};
// Used in both directions, by NameOf when writing and by LineReader::Event when reading, so one
// row covers a new event type's name.
constexpr NamedType kEventTypes[] = {
    {"PointerDown", InputEvent::Type::PointerDown},
    {"PointerMove", InputEvent::Type::PointerMove},
    {"PointerUp", InputEvent::Type::PointerUp},
    {"KeyDown", InputEvent::Type::KeyDown},
    {"KeyUp", InputEvent::Type::KeyUp},
};

// Decides which second field an event has: a position for pointer events, a key for the rest.
bool IsPointer(InputEvent::Type type) {
    return type == InputEvent::Type::PointerDown || type == InputEvent::Type::PointerMove ||
           type == InputEvent::Type::PointerUp;
}

std::string_view NameOf(InputEvent::Type type) {
    for (const NamedType& named : kEventTypes) {
        if (named.type == type) return named.name;
    }
    return "?";
}

// The names come from the enum registration of Key. Without it neither writing a recording nor
// reading a key event can work, so its absence is a program error and not an InputRecordingError.
const EnumInfo& Keys() {
    const EnumInfo* keys = TypeRegistry::Instance().FindEnum(typeid(Key));
    if (!keys) throw std::logic_error("the key names are not registered");
    return *keys;
}

// A float as a double: the JSON library writes doubles in full, so it reads back exactly.
Json Exact(float value) {
    // Widening loses nothing: 0.1f becomes 0.10000000149011612, and casting that back to float
    // gives the same bits.
    return static_cast<double>(value);
}

// Reads one line; every failure names the line.
class LineReader {
public:
    // Keeps a reference to the file name, which must outlive the reader.
    LineReader(const std::string& file, int line) : file_(file), line_(line) {}

    [[noreturn]] void Fail(const std::string& reason) const {
        throw InputRecordingError(file_, line_, reason);
    }

    Json Parse(std::string_view text) const {
        try {
            return ParseJson(text, file_);
        } catch (const ContentError& error) {
            std::string reason = error.Reason();
            // The line is its own document: its first line is the file's line `line_`.
            if (const auto at = reason.find("at line 1, "); at != std::string::npos)
                reason.erase(at + 3, 8);
            if (!error.JsonPath().empty()) reason = error.JsonPath() + ": " + reason;
            Fail(reason);
        }
    }

    // Refuses unknown fields, so a misspelt optional one such as "events" is reported instead of
    // being passed over. The caller has already made sure that the value is an object.
    void OnlyKeys(const Json& object, std::initializer_list<std::string_view> keys,
                  std::string_view what) const {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
                Fail(fmt::format("unknown field '{}' of {}", it.key(), what));
        }
    }

    // The reference points into `object`, which must outlive its use.
    const Json& Member(const Json& object, const char* key, std::string_view what) const {
        auto it = object.find(key);
        if (it == object.end()) Fail(fmt::format("{} needs \"{}\"", what, key));
        return *it;
    }

    float Number(const Json& value, const char* what) const {
        if (!value.is_number()) Fail(fmt::format("{} is a number", what));
        const double number = value.get<double>();
        // The limit lies just under the largest float, about 3.4028e38. It is tested on the double
        // because converting a value beyond float's range is undefined.
        if (!std::isfinite(number) || std::abs(number) > 3.4e38)
            Fail(fmt::format("{} is out of range", what));
        return static_cast<float>(number);
    }

    std::uint64_t Whole(const Json& value, const char* what) const {
        // The parser stores non-negative integers as unsigned, so seeds keep all 64 bits. The
        // signed branch covers integers held as signed, and 1.0 is refused because it is stored as
        // a floating-point number.
        if (value.is_number_unsigned()) return value.get<std::uint64_t>();
        if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
            return static_cast<std::uint64_t>(value.get<std::int64_t>());
        Fail(fmt::format("{} is a whole number from 0 up", what));
    }

    InputEvent Event(const Json& in, std::size_t index) const {
        // Events are counted from 0 within their frame, while frames are counted from 1.
        const std::string what = fmt::format("event {}", index);
        if (!in.is_object()) Fail(what + " is an object");
        const Json& type = Member(in, "type", what);
        InputEvent event;
        bool known = false;
        if (type.is_string()) {
            for (const NamedType& named : kEventTypes) {
                if (named.name == type.get<std::string>()) {
                    event.type = named.type;
                    known = true;
                }
            }
        }
        // A type that is not a string ends here too; dump shows it as it stands in the file.
        if (!known) Fail(fmt::format("{} has an unknown type {}", what, type.dump()));
        if (IsPointer(event.type)) {
            OnlyKeys(in, {"type", "position"}, what);
            const Json& position = Member(in, "position", what);
            if (!position.is_array() || position.size() != 2) Fail(what + ": a position is [x, y]");
            event.position = {Number(position[0], "a position"), Number(position[1], "a position")};
        } else {
            OnlyKeys(in, {"type", "key"}, what);
            const Json& key = Member(in, "key", what);
            const auto value =
                key.is_string() ? Keys().ValueOf(key.get<std::string>()) : std::nullopt;
            // "None" is a registered name, so it has to be turned away separately from names that
            // are not found.
            if (!value || *value == static_cast<int>(Key::None))
                Fail(fmt::format("{} names no key the engine knows: {}", what, key.dump()));
            event.key = static_cast<Key>(*value);
        }
        return event;
    }

private:
    const std::string& file_;
    int line_;
};

void ReadHeader(const Json& in, const LineReader& line, InputRecordingHeader& header) {
    if (!in.is_object()) line.Fail("the first line is the recording's header object");
    const Json& format = line.Member(in, "format", "the header");
    // Tested before the other fields, so that some other JSON file is told it is no recording
    // instead of that a field is unknown.
    if (format != kFormat)
        line.Fail(fmt::format("this is no input recording (its format is {}, not \"{}\")",
                              format.dump(), kFormat));
    line.OnlyKeys(in, {"format", "version", "level", "seed"}, "the header");
    const std::uint64_t version = line.Whole(line.Member(in, "version", "the header"), "a version");
    // Compared at 64 bits, before the cast to int, so a huge number cannot wrap around to the
    // supported version.
    if (version != InputRecording::kFormatVersion)
        line.Fail(fmt::format("the recording is of format version {}; this build reads version {}",
                              version, InputRecording::kFormatVersion));
    header.version = static_cast<int>(version);
    const Json& level = line.Member(in, "level", "the header");
    if (!level.is_string() || level.get<std::string>().empty())
        line.Fail("the header's level is the name of a scene");
    header.level = level.get<std::string>();
    header.seed = line.Whole(line.Member(in, "seed", "the header"), "a seed");
}

}  // namespace

InputRecordingError::InputRecordingError(std::string file, int line, std::string reason)
    : std::runtime_error(line > 0 ? fmt::format("{}:{}: {}", file, line, reason)
                                  : fmt::format("{}: {}", file, reason)),
      file_(std::move(file)),
      line_(line),
      reason_(std::move(reason)) {}

// `frame` counts from 0 and must be below FrameCount(). The span points into events_, so a later
// AddFrame may invalidate it.
std::span<const InputEvent> InputRecording::EventsOf(std::size_t frame) const {
    const Frame& f = frames_[frame];
    return std::span<const InputEvent>(events_).subspan(f.firstEvent, f.eventCount);
}

void InputRecording::AddFrame(float deltaTime, std::span<const InputEvent> events) {
    // The start index is the size of events_ before the new events go in, so the frame is recorded
    // first. Frames with 2, 0 and 3 events get the starts 0, 2 and 2. `events` must not be a view
    // of this recording's own list, which may be reallocated by the insertion.
    frames_.push_back(Frame{deltaTime, static_cast<std::uint32_t>(events_.size()),
                            static_cast<std::uint32_t>(events.size())});
    events_.insert(events_.end(), events.begin(), events.end());
}

std::string InputRecording::ToText() const {
    std::string text;
    Json head = Json::object();
    head["format"] = kFormat;
    head["version"] = header.version;
    head["level"] = header.level;
    head["seed"] = header.seed;
    // dump without indentation escapes line breaks inside strings, so an object stays on one line
    // whatever the level is called.
    text += head.dump() + "\n";
    const EnumInfo& keys = Keys();
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        Json line = Json::object();
        line["frame"] = i + 1;
        line["dt"] = Exact(frames_[i].deltaTime);
        const auto events = EventsOf(i);
        // Quiet frames leave the field out, and Parse reads a missing list as no events.
        if (!events.empty()) {
            Json list = Json::array();
            for (const InputEvent& event : events) {
                Json entry = Json::object();
                entry["type"] = NameOf(event.type);
                if (IsPointer(event.type)) {
                    entry["position"] =
                        Json::array({Exact(event.position.x), Exact(event.position.y)});
                } else {
                    entry["key"] =
                        std::string(keys.NameOf(static_cast<int>(event.key)).value_or("None"));
                }
                list.push_back(std::move(entry));
            }
            line["events"] = std::move(list);
        }
        text += line.dump() + "\n";
    }
    return text;
}

void InputRecording::Save(const std::filesystem::path& path) const {
    WriteFileAtomically(path, ToText());
}

InputRecording InputRecording::Parse(std::string_view text, const std::string& file) {
    InputRecording recording;
    int number = 0;
    bool headerRead = false;
    std::vector<InputEvent> events;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // A last line without a line break is still read; it leaves the text empty and ends the
        // loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank lines are skipped, so that messages give the line an editor shows.
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (raw.find_first_not_of(" \t") == std::string_view::npos) continue;
        const LineReader line(file, number);
        const Json in = line.Parse(raw);
        if (!headerRead) {
            ReadHeader(in, line, recording.header);
            headerRead = true;
            continue;
        }
        if (!in.is_object()) line.Fail("a frame's line is an object");
        line.OnlyKeys(in, {"frame", "dt", "events"}, "a frame");
        const std::uint64_t frame = line.Whole(line.Member(in, "frame", "a frame"), "a frame");
        // Frames must run 1, 2, 3 without gaps: after four of them only frame 5 is accepted, so a
        // lost or repeated line is noticed.
        if (frame != recording.FrameCount() + 1)
            line.Fail(
                fmt::format("expected frame {}, got frame {}", recording.FrameCount() + 1, frame));
        const float step = line.Number(line.Member(in, "dt", "a frame"), "a time step");
        // Zero is allowed.
        if (step < 0) line.Fail("a time step is not negative");
        events.clear();
        if (auto it = in.find("events"); it != in.end()) {
            if (!it->is_array()) line.Fail("a frame's events are a list");
            for (std::size_t i = 0; i < it->size(); ++i) events.push_back(line.Event((*it)[i], i));
        }
        recording.AddFrame(step, events);
    }
    if (!headerRead) throw InputRecordingError(file, 0, "the recording is empty: it has no header");
    return recording;
}

InputRecording InputRecording::Load(const std::filesystem::path& path) {
    const std::string file = path.string();
    std::error_code ignored;
    // Opening a folder as a file succeeds on some platforms, so it is asked about first. The error
    // code keeps this call from throwing; a path that does not exist goes on to the open below and
    // is reported there.
    if (std::filesystem::is_directory(path, ignored))
        throw InputRecordingError(file, 0, "is a folder, not a recording");
    // Binary mode passes line ends through untouched, and Parse removes the carriage returns
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputRecordingError(file, 0, "cannot be read: " + FileErrorReason(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw InputRecordingError(file, 0, "cannot be read: " + FileErrorReason(errno));
    return Parse(text.str(), file);
}

// Playback goes by calls, not by time: the clock is ignored and the recorded time steps are not
// applied here. Events are appended to those already in the list, and after the last frame nothing
// more is added.
void InputReplay::Collect(const Clock&, std::vector<InputEvent>& events) {
    if (next_ >= recording_.FrameCount()) return;
    const auto frame = recording_.EventsOf(next_++);
    events.insert(events.end(), frame.begin(), frame.end());
}

}  // namespace engine
