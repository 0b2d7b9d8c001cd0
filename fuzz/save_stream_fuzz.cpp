// Feeds arbitrary bytes to the save-stream reader. The first byte picks how many of the
// following bytes are a script of what to read (a value kind each); the rest is the save data.
// Every read must either give a value or throw SaveDataError; and what was read must write
// back and read again as the same values.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "framework/common/game_data.h"

namespace {

using Quillfen::CommonTools::SaveSystem::GameDataReader;
using Quillfen::CommonTools::SaveSystem::GameDataWriter;
using Quillfen::CommonTools::SaveSystem::SaveDataError;

using Read = std::variant<std::string, float, std::int32_t, engine::Quaternion, engine::Vector3,
                          engine::Color>;

Read ReadOne(GameDataReader& reader, std::uint8_t kind) {
    switch (kind % 6) {
        case 0:
            return reader.ReadString();
        case 1:
            return reader.ReadFloat();
        case 2:
            return reader.ReadInt();
        case 3:
            return reader.ReadQuaternion();
        case 4:
            return reader.ReadVector3();
        default:
            return reader.ReadColor();
    }
}

// Floats are compared bit for bit: a NaN must come back as the same NaN.
template <class T>
bool Same(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::int32_t>) {
        return a == b;
    } else if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    } else {
        static_assert(sizeof(T) % sizeof(float) == 0);
        const auto* x = reinterpret_cast<const float*>(&a);
        const auto* y = reinterpret_cast<const float*>(&b);
        for (std::size_t i = 0; i < sizeof(T) / sizeof(float); ++i) {
            if (!Same(x[i], y[i])) return false;
        }
        return true;
    }
}

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t scriptLength = std::min<std::size_t>(data[0] % 32, size - 1);
    const std::uint8_t* script = data + 1;
    const std::string bytes(reinterpret_cast<const char*>(data + 1 + scriptLength),
                            size - 1 - scriptLength);

    std::istringstream in(bytes);
    GameDataReader reader(in, 0);
    std::vector<std::pair<std::uint8_t, Read>> values;
    try {
        for (std::size_t i = 0; i < scriptLength; ++i)
            values.emplace_back(script[i], ReadOne(reader, script[i]));
    } catch (const SaveDataError&) {
        // refused: the answer to most inputs; what was read before still round-trips
    }

    std::ostringstream out;
    GameDataWriter writer(out);
    try {
        for (const auto& [kind, value] : values)
            std::visit([&](const auto& v) { writer.Write(v); }, value);
    } catch (const SaveDataError&) {
        Broken("a value the reader took cannot be written");
    }
    std::istringstream again(out.str());
    GameDataReader second(again, 0);
    try {
        for (const auto& [kind, value] : values) {
            const Read reread = ReadOne(second, kind);
            const bool same = std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    return Same(v, std::get<T>(reread));
                },
                value);
            if (!same) Broken("a value reads back differently");
        }
    } catch (const SaveDataError&) {
        Broken("written values do not read back");
    }
    return 0;
}
