/*
 * Writes and reads typed values as a bare byte stream. Compound types are broken into floats, and
 * floats and integers share one 32-bit path, so their byte order is settled in one place per
 * direction. The reader also counts the bytes it takes, so that its errors can name a position. An
 * exception leaves the stream where the failure happened, which need not be the start of a value.
 */
#include "framework/common/game_data.h"

#include <fmt/core.h>

#include <algorithm>
#include <bit>
#include <limits>

#include "engine/core/utf8.h"

namespace Quillfen::CommonTools::SaveSystem {
namespace {

// Applied on both sides, so the reader never refuses for its length a text that the writer
// accepted.
constexpr std::uint32_t kMaxTextBytes = std::numeric_limits<std::int32_t>::max();
// Text is read in pieces of at most this, so that a length prefix, which the data itself
// claims, never decides how much memory is taken before the bytes are there.
constexpr std::size_t kTextPiece = 64 * 1024;

}  // namespace

void GameDataWriter::Put(const char* bytes, std::size_t count) {
    writer.write(bytes, static_cast<std::streamsize>(count));
    // Checked after every write, so a failed stream stops the save at once. A stream that had
    // already failed throws here too.
    if (!writer) throw SaveDataError("the save data could not be written");
}

void GameDataWriter::Write(std::string_view value) {
    // Both checks come before any output, so a refused text adds nothing to the stream.
    if (value.size() > kMaxTextBytes)
        throw SaveDataError(fmt::format("a text of {} bytes is too long to save", value.size()));
    if (const std::size_t bad = engine::FindInvalidUtf8(value); bad != std::string_view::npos)
        throw SaveDataError(fmt::format("a text to save is not UTF-8 (at its byte {})", bad));
    char prefix[5];
    std::size_t used = 0;
    auto length = static_cast<std::uint32_t>(value.size());
    // The test is at the end so that a length of 0 still writes one byte. A length of 300 gives
    // 0xAC (the low seven bits, 44, plus the top bit) and then 0x02.
    do {
        auto group = static_cast<unsigned char>(length & 0x7Fu);
        length >>= 7;
        if (length != 0) group |= 0x80u;
        prefix[used++] = static_cast<char>(group);
    } while (length != 0);
    Put(prefix, used);
    Put(value.data(), value.size());
}

void GameDataWriter::Write(std::int32_t value) {
    // Shifting the unsigned value makes the output independent of the machine's byte order: 258 is
    // written as 02 01 00 00.
    const auto bits = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits & 0xFFu), static_cast<char>((bits >> 8) & 0xFFu),
                           static_cast<char>((bits >> 16) & 0xFFu),
                           static_cast<char>((bits >> 24) & 0xFFu)};
    Put(bytes, 4);
}

void GameDataWriter::Write(float value) {
    // Copies the bit pattern instead of converting the number, so fractions and negative zero
    // survive.
    Write(std::bit_cast<std::int32_t>(value));
}

void GameDataWriter::Write(engine::Quaternion value) {
    for (const float f : {value.x, value.y, value.z, value.w}) Write(f);
}

void GameDataWriter::Write(engine::Vector3 value) {
    for (const float f : {value.x, value.y, value.z}) Write(f);
}

void GameDataWriter::Write(engine::Color value) {
    for (const float f : {value.r, value.g, value.b, value.a}) Write(f);
}

// tellg gives -1 where the stream cannot tell its position; the count then starts at 0.
GameDataReader::GameDataReader(std::istream& reader, std::int32_t version)
    : reader(reader), version_(version) {
    // Byte positions in messages count from the start of the stream where it can say.
    if (const auto at = reader.tellg(); at >= 0) offset_ = static_cast<std::uint64_t>(at);
}

void GameDataReader::Ended(const char* what, std::uint64_t at) const {
    throw SaveDataError(
        fmt::format("the save data ends at byte {}, in the middle of {} that "
                    "begins at byte {}",
                    offset_, what, at));
}

unsigned char GameDataReader::ReadByte(const char* what) {
    // The wider result type keeps a byte of 0xFF distinct from the end of the stream.
    const std::istream::int_type byte = reader.get();
    if (byte == std::istream::traits_type::eof()) Ended(what, offset_);
    ++offset_;
    return static_cast<unsigned char>(byte);
}

std::uint32_t GameDataReader::ReadWord(const char* what) {
    const std::uint64_t start = offset_;
    unsigned char bytes[4];
    reader.read(reinterpret_cast<char*>(bytes), 4);
    // Counted before the check, so the message names where the data really ended: a word begun at
    // byte 8 with two bytes left ends at byte 10.
    offset_ += static_cast<std::uint64_t>(reader.gcount());
    if (reader.gcount() != 4) Ended(what, start);
    // The bytes are widened to unsigned first, because shifting one of 128 or more by 24 would not
    // fit a signed int.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::int32_t GameDataReader::ReadInt() {
    return static_cast<std::int32_t>(ReadWord("an integer"));
}

float GameDataReader::ReadFloat() {
    return std::bit_cast<float>(ReadWord("a float"));
}

std::string GameDataReader::ReadString() {
    const std::uint64_t start = offset_;
    std::uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        // Shifts of 0, 7, 14, 21 and 28 allow five bytes; a sixth is refused before it is read.
        if (shift > 28) {
            throw SaveDataError(
                fmt::format("the length of the text at byte {} runs over 5 bytes", start));
        }
        const unsigned char group = ReadByte("the length of a text");
        length |= static_cast<std::uint64_t>(group & 0x7Fu) << shift;
        if ((group & 0x80u) == 0) break;
    }
    if (length > kMaxTextBytes) {
        throw SaveDataError(fmt::format(
            "the text at byte {} claims {} bytes, more than a text may have", start, length));
    }
    std::string text;
    // A length of 150000 is read as 65536, 65536 and 18928 bytes; a length of 0 skips the loop and
    // gives an empty text.
    while (text.size() < length) {
        const std::size_t piece = std::min<std::uint64_t>(kTextPiece, length - text.size());
        const std::size_t had = text.size();
        text.resize(had + piece);
        reader.read(text.data() + had, static_cast<std::streamsize>(piece));
        offset_ += static_cast<std::uint64_t>(reader.gcount());
        if (static_cast<std::size_t>(reader.gcount()) != piece) Ended("a text", start);
    }
    // Checked once the whole text is in, since a character may straddle two pieces.
    if (const std::size_t bad = engine::FindInvalidUtf8(text); bad != std::string::npos) {
        throw SaveDataError(
            fmt::format("the text at byte {} is not UTF-8 (at its byte {})", start, bad));
    }
    return text;
}

engine::Quaternion GameDataReader::ReadQuaternion() {
    engine::Quaternion q;
    // Separate statements fix the reading order; C++ leaves the order of evaluating function
    // arguments open.
    q.x = ReadFloat();
    q.y = ReadFloat();
    q.z = ReadFloat();
    q.w = ReadFloat();
    return q;
}

engine::Vector3 GameDataReader::ReadVector3() {
    engine::Vector3 v;
    v.x = ReadFloat();
    v.y = ReadFloat();
    v.z = ReadFloat();
    return v;
}

engine::Color GameDataReader::ReadColor() {
    engine::Color c;
    c.r = ReadFloat();
    c.g = ReadFloat();
    c.b = ReadFloat();
    c.a = ReadFloat();
    return c;
}

}  // namespace Quillfen::CommonTools::SaveSystem
