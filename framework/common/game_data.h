#pragma once

// The binary save format: typed values one after another, with no separators and no type tags,
// so a reader must read the same types in the same order as they were written. Multi-byte
// numbers are little-endian: 32-bit integers in two's complement, floats in IEEE 754 single
// precision, a quaternion as x, y, z, w, a vector as x, y, z, a colour as r, g, b, a. A text is
// its length in UTF-8 bytes in 7-bit groups, lowest first, the top bit of each byte set when
// another byte follows (0 to 127 take one byte, up to 16383 two), then the bytes themselves.

#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace Quillfen::CommonTools::SaveSystem {

// Save data that cannot be written or read: it ends early, a length is malformed, a text is not
// UTF-8, the stream failed. The message says what and at which byte.
class SaveDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes values into a byte stream it does not own (whoever opened it closes it).
class GameDataWriter {
public:
    explicit GameDataWriter(std::ostream& writer) : writer(writer) {}

    // Throws SaveDataError for text that is not UTF-8 or longer than 2^31 − 1 bytes.
    void Write(std::string_view value);
    void Write(float value);
    void Write(std::int32_t value);
    void Write(engine::Quaternion value);
    void Write(engine::Vector3 value);
    void Write(engine::Color value);

    std::ostream& writer;

private:
    void Put(const char* bytes, std::size_t count);
};

// Reads values back from a byte stream it does not own; every read throws SaveDataError rather
// than read past the end or take a malformed value.
class GameDataReader {
public:
    GameDataReader(std::istream& reader, std::int32_t version);

    // The version of the data, given by whoever opened it.
    std::int32_t Version() const { return version_; }

    std::string ReadString();
    float ReadFloat();
    std::int32_t ReadInt();
    engine::Quaternion ReadQuaternion();
    engine::Vector3 ReadVector3();
    engine::Color ReadColor();

    std::istream& reader;

private:
    std::uint32_t ReadWord(const char* what);
    unsigned char ReadByte(const char* what);
    [[noreturn]] void Ended(const char* what, std::uint64_t at) const;

    std::int32_t version_;
    std::uint64_t offset_ = 0;  // bytes from the start of the stream
};

// −value as two's complement wraps it, for the version stamp (−(−2^31) is −2^31).
inline std::int32_t Negated(std::int32_t value) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
}

}  // namespace Quillfen::CommonTools::SaveSystem
