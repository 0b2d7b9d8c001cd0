/*
 * Checks the save format byte by byte, then the storage that puts it on disk. The first tests run
 * writer and reader on streams in memory, with no engine: layout, round trips and the error for
 * each kind of broken data. The storage tests give the engine a data folder of their own before
 * any storage is created, since a storage writes its file as soon as it is added. A save is a
 * version stamp followed by the object's record, and loading reads them back in that order. The
 * last test kills a process during a save to check that the earlier file survives.
 */
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/services/data_folder.h"
#include "framework/common/game_data.h"
#include "framework/common/persistent_storage.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Quillfen::CommonTools::SaveSystem;

// Takes ints so that values above 0x7F can be listed without a narrowing error, and builds the
// string byte by byte so that zeros do not end it.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int v : values) bytes.push_back(static_cast<char>(v));
    return bytes;
}

// Opened as binary so that no byte is translated. A file that cannot be opened gives an empty
// string, which then fails the comparison.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(GameDataTest, TextsTakeASevenBitLengthPrefix) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    // Seven bits to a byte, lowest first, with the top bit set while more follow. 200 is 1 * 128 +
    // 72: the first byte is 72 + 128 = 0xC8, the second is 0x01. The lengths sit on both sides of
    // the steps from one byte to two and from two to three.
    const Case cases[] = {
        {0, Bytes({0x00})},           {127, Bytes({0x7F})},
        {128, Bytes({0x80, 0x01})},   {200, Bytes({0xC8, 0x01})},
        {16383, Bytes({0xFF, 0x7F})}, {16384, Bytes({0x80, 0x80, 0x01})},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        const std::string text(c.length, 'a');
        GameDataWriter(out).Write(text);
        EXPECT_EQ(out.str(), c.prefix + text) << c.length;
        std::istringstream in(out.str());
        EXPECT_EQ(GameDataReader(in, 0).ReadString(), text) << c.length;
    }
}

TEST(GameDataTest, ValuesRoundTripLittleEndian) {
    std::ostringstream out;
    GameDataWriter writer(out);
    writer.Write(std::int32_t{-2});
    writer.Write(1.0f);
    // The prefix counts bytes, not characters: this text has two characters but three bytes, hence
    // the 0x03 below.
    writer.Write("h\xC3\xA9");
    writer.Write(engine::Quaternion{0, 0, 0, 1});
    writer.Write(engine::Vector3{1, 2, 3});
    writer.Write(engine::Color{0.25f, 0.5f, 0.75f, 1});
    // The first twelve bytes are the integer (4), the float (4), the length (1) and the text (3).
    // -2 is FE FF FF FF with the lowest byte first.
    EXPECT_EQ(out.str().substr(0, 12),
              Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x03, 'h', 0xC3, 0xA9}));
    std::istringstream in(out.str());
    // The version is handed to the reader, not read from the stream, so the first read starts at
    // byte 0.
    GameDataReader reader(in, 3);
    EXPECT_EQ(reader.Version(), 3);
    EXPECT_EQ(reader.ReadInt(), -2);
    EXPECT_EQ(reader.ReadFloat(), 1.0f);
    EXPECT_EQ(reader.ReadString(), "h\xC3\xA9");
    EXPECT_EQ(reader.ReadQuaternion(), engine::Quaternion::Identity());
    EXPECT_EQ(reader.ReadVector3(), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(reader.ReadColor(), (engine::Color{0.25f, 0.5f, 0.75f, 1}));
    // The reads above used up all 56 bytes, so even one more integer has to fail.
    EXPECT_THROW(reader.ReadInt(), SaveDataError) << "nothing past the end";
}

TEST(GameDataTest, MalformedDataIsAClearError) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string (*read)(GameDataReader&);
        const char* message;
    };
    // Lambdas without captures convert to the plain function pointer in Case; the integer is
    // turned into text so that both have the same signature.
    const auto text = [](GameDataReader& r) { return r.ReadString(); };
    const auto number = [](GameDataReader& r) { return std::to_string(r.ReadInt()); };
    // The two large lengths differ in their last byte. With 0x0F the value is 4294967295 and is
    // refused as a length; with 0x07 it is 2147483647, which is accepted as a length, so the error
    // comes from the data running out after one byte. In the UTF-8 cases, 0xC0 can never start a
    // character, and ED A0 80 encodes a surrogate, which UTF-8 forbids.
    const Case cases[] = {
        {"an integer cut short", Bytes({1, 2, 3}), number,
         "the save data ends at byte 3, in the middle of an integer that begins at byte 0"},
        {"a text cut short", Bytes({5, 'a', 'b'}), text,
         "the save data ends at byte 3, in the middle of a text that begins at byte 0"},
        {"a length with no end", Bytes({0x80, 0x80}), text,
         "the save data ends at byte 2, in the middle of the length of a text that begins at "
         "byte 2"},
        {"a length over five bytes", Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), text,
         "the length of the text at byte 0 runs over 5 bytes"},
        {"a length past what a text may have", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), text,
         "the text at byte 0 claims 4294967295 bytes, more than a text may have"},
        {"a huge length on little data", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'x'}), text,
         "the save data ends at byte 6, in the middle of a text that begins at byte 0"},
        {"not UTF-8", Bytes({3, 'a', 0xC0, 0xAF}), text,
         "the text at byte 0 is not UTF-8 (at its byte 1)"},
        {"a surrogate", Bytes({3, 0xED, 0xA0, 0x80}), text,
         "the text at byte 0 is not UTF-8 (at its byte 0)"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        GameDataReader reader(in, 0);
        try {
            c.read(reader);
            ADD_FAILURE() << "read " << c.what;
        } catch (const SaveDataError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
    }
    std::ostringstream out;
    EXPECT_THROW(GameDataWriter(out).Write("\xED\xA0\x80"), SaveDataError)
        << "an unpaired surrogate cannot be written";
    // The text is checked before its length prefix goes out, so a refused write leaves the stream
    // untouched.
    EXPECT_TRUE(out.str().empty());
}

class PersistentStorageTest : public testing_support::EngineTest {
protected:
    // The process id keeps test processes running side by side out of each other's files. Tests
    // within one process share the path, so the destructor has to empty it for the next.
    fs::path folder = fs::temp_directory_path() / ("save-" + std::to_string(::getpid()));
    fs::path file = folder / "saveFile";

    // Has to come before the first Storage() call, which already writes to this folder.
    PersistentStorageTest() { engine::DataFolder::Set(engine, folder); }
    ~PersistentStorageTest() override { fs::remove_all(folder); }

    PersistentStorage& Storage() { return Create("storage").AddComponent<PersistentStorage>(); }
    PersistableObject& Object(engine::Vector3 position) {
        auto& object = Create("saved");
        object.GetTransform().SetLocalPosition(position);
        return object.AddComponent<PersistableObject>();
    }
};

TEST_F(PersistentStorageTest, AFreshInstallHoldsFourZeroBytes) {
    PersistentStorage& storage = Storage();
    EXPECT_EQ(storage.SavePath(), file);
    EXPECT_EQ(FileBytes(file), Bytes({0, 0, 0, 0}));
    // Loading before anything was saved reads version 0, then finds no record.
    PersistableObject& object = Object({0, 0, 0});
    // The four bytes hold version 0 and nothing else, so the first float of the position, at byte
    // 4, is where reading stops. The storage puts the file's path in front of the reader's
    // message.
    try {
        storage.Load(object);
        FAIL() << "loaded a record that is not there";
    } catch (const SaveDataError& error) {
        EXPECT_EQ(std::string(error.what()), file.string() +
                                                 ": the save data ends at byte 4, in the middle of "
                                                 "a float that begins at byte 4");
    }
}

TEST_F(PersistentStorageTest, ASaveIsTheVersionStampThenTheRecordByteForByte) {
    PersistentStorage& storage = Storage();
    storage.Save(Object({1, 2, 3}), 1);
    // The version is stored negated, so 1 becomes -1. Then come position (3 floats), rotation (4,
    // with w last) and scale (3): 4 + 10 * 4 = 44 bytes.
    const std::string expected = Bytes({0xFF, 0xFF, 0xFF, 0xFF,                          // −1
                                        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40,  // 1, 2
                                        0x00, 0x00, 0x40, 0x40,                          // 3
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 0, 0
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,  // 0, 1
                                        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F,  // 1, 1
                                        0x00, 0x00, 0x80, 0x3F});                        // 1
    EXPECT_EQ(FileBytes(file), expected);
    EXPECT_EQ(expected.size(), 44u);

    // Keeps the version the reader reports, then lets the base class load the record as usual.
    struct VersionProbe : PersistableObject {
        int version = -1;
        void Load(GameDataReader& reader) override {
            version = reader.Version();
            PersistableObject::Load(reader);
        }
    };
    auto& restored = Create("restored").AddComponent<VersionProbe>();
    // Starts from a scale and rotation unlike the saved ones, so the checks below pass only if
    // Load replaces them.
    restored.GetTransform().SetLocalScale({5, 5, 5});
    restored.GetTransform().SetLocalEulerAngles({0, 45, 0});
    storage.Load(restored);
    EXPECT_EQ(restored.version, 1);
    EXPECT_EQ(restored.GetTransform().LocalPosition(), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(restored.GetTransform().LocalRotation(), engine::Quaternion::Identity());
    EXPECT_EQ(restored.GetTransform().LocalScale(), engine::Vector3::One());

    // The lowest 32-bit integer has no positive counterpart. Negated with wrapping it stays
    // itself, 0x80000000, which is 00 00 00 80 with the lowest byte first.
    storage.Save(Object({0, 0, 0}), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(FileBytes(file).substr(0, 4), Bytes({0x00, 0x00, 0x00, 0x80}))
        << "the lowest version wraps as it negates, rather than overflow";
}

// The player's save must survive a save cut short. The child process is killed by the system
// in the middle of writing the file (a file size limit stands in for a crash or a full disk).
TEST_F(PersistentStorageTest, ASaveKilledHalfwayLeavesTheOldSaveReadable) {
    PersistentStorage& storage = Storage();
    PersistableObject& object = Object({1, 2, 3});
    storage.Save(object, 1);
    const std::string before = FileBytes(file);
    // Moved after the first save, so any part of the second save that reached the file would
    // change its bytes.
    object.GetTransform().SetLocalPosition({7, 8, 9});

    // The child works on a copy of this process's memory but on the same files, so its death
    // touches nothing here except what it wrote to disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The signal's default action also dumps core; a limit of 0 keeps that file from being
        // written.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        // Less than the 44 bytes of a save: the limit falls after the version, the position and
        // the first float of the rotation.
        const rlimit twentyBytes{20, 20};
        setrlimit(RLIMIT_FSIZE, &twentyBytes);
        storage.Save(object, 2);
        // If the save did return, _exit would end the child here without going back into the test
        // framework, where the fixture's destructor would delete the folder the parent still
        // reads.
        _exit(0);  // not reached: the write past 20 bytes kills the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that finished its save would have exited normally, and the checks below would prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not cut short";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    // The bytes match only if a save leaves the file alone until the new content is complete.
    EXPECT_EQ(FileBytes(file), before);
    PersistableObject& restored = Object({0, 0, 0});
    storage.Load(restored);
    EXPECT_EQ(restored.GetTransform().LocalPosition(), (engine::Vector3{1, 2, 3}));
    // Whatever the killed save left in the folder must not get in the way of a later one.
    storage.Save(object, 2);
    EXPECT_EQ(FileBytes(file).size(), 44u) << "the next save goes through";
}

}  // namespace
