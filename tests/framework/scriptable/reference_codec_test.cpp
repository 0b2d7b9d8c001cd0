/*
 * Reads references and shared assets from JSON and writes them back, comparing the result with the
 * input. A reference is either a constant held in place or a link to a shared asset, under the key
 * "variable" or, for runtime sets, "set". The fixture owns an engine with three assets adopted
 * under fixed paths, which the "asset:" links in the JSON resolve to. Read and Write wrap the
 * codec so that a test can go from JSON to a reference and back. Refused input is checked for its
 * reason, its JSON path and its file name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/asset_database.h"
#include "engine/content/codec.h"
#include "engine/content/content_error.h"
#include "engine/content/content_io.h"
#include "engine/content/registration.h"
#include "engine/runtime/engine.h"
#include "framework/scriptable/references.h"
#include "framework/scriptable/runtime_set_reference.h"

namespace {

using namespace Quillfen::References;
using engine::Json;
using Quillfen::RuntimeSets::Vector3RuntimeSet;
using Quillfen::Variables::FloatVariable;
using Quillfen::Variables::IntVariable;

// A record that declares references, as a component would.
struct Tuning {
    FloatReference speed;
    IntReference laps;
};

// Registering the fields is what lets Codec<Tuning> read the record by field name.
ENGINE_REGISTER_TYPE(Tuning, "ReferenceCodecTestTuning") {
    type.Field("speed", &Tuning::speed).Field("laps", &Tuning::laps);
}

class ReferenceCodecTest : public ::testing::Test {
protected:
    // The links in the tests spell out these paths, so a changed path here must be changed in the
    // JSON strings too.
    ReferenceCodecTest() {
        speed = &Adopt<FloatVariable>("variables/Speed");
        count = &Adopt<IntVariable>("variables/Count");
        points = &Adopt<Vector3RuntimeSet>("sets/Points");
    }

    template <class A>
    A& Adopt(const char* path) {
        // The engine takes ownership of the new asset, and the reference returned is valid only as
        // long as the engine is.
        return static_cast<A&>(engine.Assets().Adopt(std::make_unique<A>(), path));
    }

    template <class R>
    R Read(const Json& json) {
        R ref;
        // The file name only labels errors, as no file is opened; the JSON is passed in directly.
        engine::ContentReader reader(engine, "test.json");
        engine::Codec<R>::Read(ref, json, reader);
        return ref;
    }

    template <class R>
    Json Write(const R& ref) {
        Json out;
        engine::ContentWriter writer(engine);
        engine::Codec<R>::Write(ref, out, writer);
        return out;
    }

    engine::Engine engine;
    // Non-owning pointers into the engine's assets, filled by the constructor and used to compare
    // link targets and to change values after a read.
    FloatVariable* speed = nullptr;
    IntVariable* count = nullptr;
    Vector3RuntimeSet* points = nullptr;
};

TEST_F(ReferenceCodecTest, VariableFormLinksTheAssetAndWritesBackTheSameForm) {
    const Json json = Json::parse(R"({"variable": "asset:variables/Speed"})");
    const FloatReference ref = Read<FloatReference>(json);
    EXPECT_FALSE(ref.UseConstant());
    EXPECT_EQ(ref.Reference.Get(), speed);
    // Changed after the read, so the next check passes only if the reference looks at the asset
    // itself and not at a value copied while reading.
    speed->value = 4.5f;
    EXPECT_EQ(ref.Value(), 4.5f);
    EXPECT_EQ(Write(ref), json);
}

TEST_F(ReferenceCodecTest, FormsRoundTrip) {
    struct Case {
        const char* json;
        bool useConstant;
    };
    // The library compares JSON numbers by value across integer and floating types, so 6 matches
    // whether it is written back as 6 or 6.0. The value 2.5 is exact in a float and returns
    // unchanged.
    for (const Case c : {Case{R"({"constant": 6})", true}, Case{R"({"constant": 2.5})", true},
                         Case{R"({"variable": null})", false}}) {
        const Json json = Json::parse(c.json);
        const FloatReference ref = Read<FloatReference>(json);
        EXPECT_EQ(ref.UseConstant(), c.useConstant) << c.json;
        EXPECT_EQ(Write(ref), json) << c.json;
    }
    EXPECT_EQ(Read<FloatReference>(Json::parse(R"({"constant": 6})")).Value(), 6);
    EXPECT_EQ(Read<FloatReference>(Json::parse(R"({"variable": null})")).Value(), 0)
        << "a null link is a missing variable";
    EXPECT_EQ(Read<StringReference>(Json::parse(R"({"constant": "go"})")).Value(), "go");
    const Json vector = Json::parse(R"({"constant": [1, 2, 3]})");
    EXPECT_EQ(Write(Read<Vector3Reference>(vector)), vector);
}

TEST_F(ReferenceCodecTest, SetReferencesUseTheSetKey) {
    const Json linked = Json::parse(R"({"set": "asset:sets/Points"})");
    const Vector3RuntimeSetReference ref = Read<Vector3RuntimeSetReference>(linked);
    // Compares addresses: a linked set reference yields the asset's own list, not a copy of it.
    EXPECT_EQ(ref.Value(), &points->Items);
    EXPECT_EQ(Write(ref), linked);

    const Json constant = Json::parse(R"({"constant": [[1, 2, 3], [4, 5, 6]]})");
    const Vector3RuntimeSetReference list = Read<Vector3RuntimeSetReference>(constant);
    ASSERT_EQ(list.Value()->size(), 2u);
    EXPECT_EQ(Write(list), constant);
}

TEST_F(ReferenceCodecTest, ReferenceFieldsOfAuthoredRecordsUseTheForm) {
    Tuning tuning;
    engine::ContentReader reader(engine, "test.json");
    // One record mixes both forms, a link for speed and a constant for laps, so each field must
    // pick its form independently.
    engine::Codec<Tuning>::Read(tuning,
                                Json::parse(R"({"speed": {"variable": "asset:variables/Speed"},
                                 "laps": {"constant": 3}})"),
                                reader);
    speed->value = 8;
    EXPECT_EQ(tuning.speed.Value(), 8);
    EXPECT_EQ(tuning.laps.Value(), 3);
}

TEST_F(ReferenceCodecTest, SharedAssetsAreAuthoredByTheirFields) {
    struct Case {
        const char* type;
        const char* json;
    };
    // The RangeVariable value 7 lies outside its 0 to 1 range and must still come back as 7, so
    // neither reading nor writing the fields may clamp it.
    const Case cases[] = {
        {"BoolVariable", R"({"value": true})"},
        {"IntVariable", R"({"value": -3})"},
        {"FloatVariable", R"({"value": 2.5})"},
        {"RangeVariable", R"({"value": 7, "min": 0, "max": 1})"},
        {"StringVariable", R"({"value": "go"})"},
        {"Vector3Variable", R"({"value": [1, 2, 3]})"},
        {"QuaternionVariable", R"({"value": [0, 0, 0, 1]})"},
        {"TransformVariable", R"({"value": null})"},
        {"Vector3RuntimeSet", R"({"Items": [[1, 2, 3], [4, 5, 6]]})"},
        {"StringRuntimeSet", R"({"Items": ["a", "b"]})"},
    };
    for (const Case& c : cases) {
        // Looked up by the registered name, the way content names a type, so renaming a
        // registration breaks this test even though the code compiles.
        const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        const std::unique_ptr<engine::Object> asset = type->Create();
        ASSERT_NE(asset, nullptr) << c.type << " can be created from content";
        const Json json = Json::parse(c.json);
        engine::ContentReader reader(engine, "asset.json");
        // Starts from a freshly created asset, so a field that is not read keeps its default and
        // shows up as a difference in the written JSON, unless the two happen to be equal.
        reader.ReadFields(*type, *asset, json);
        Json written;
        engine::ContentWriter writer(engine);
        writer.WriteFields(*type, *asset, written);
        EXPECT_EQ(written, json) << c.type;
    }
    // The generic base is registered and can be found by name, but it cannot be created.
    const engine::TypeInfo* generic = engine::TypeRegistry::Instance().Find("RuntimeSet<Vector3>");
    ASSERT_NE(generic, nullptr);
    EXPECT_FALSE(generic->CanCreate()) << "only the concrete sets are assets of their own";
}

TEST_F(ReferenceCodecTest, RefusesBadInputWithItsReasonAndPath) {
    struct Case {
        const char* json;
        const char* path;
        const char* reason;
    };
    // Paths point at the offending key and are empty when the value as a whole is at fault. A
    // misspelt key is reported as unknown rather than as a missing form, although {"constnat": 1}
    // has neither key. The Count link resolves to an existing asset and is refused only for its
    // type.
    const Case cases[] = {
        {R"({"constant": 1, "variable": "asset:variables/Speed"})", "",
         R"(a reference takes either "constant" or "variable", not both)"},
        {R"({"constnat": 1})", "/constnat",
         R"(unknown field 'constnat' of a reference: expected {"constant": value} or )"
         R"({"variable": "asset:path"})"},
        {R"({})", "", R"(expected {"constant": value} or {"variable": "asset:path"})"},
        {R"(6)", "",
         R"(expected {"constant": value} or {"variable": "asset:path"}, got an integer)"},
        {R"({"constant": "fast"})", "/constant", "expected a number, got a text"},
        {R"({"variable": "asset:variables/Count"})", "/variable",
         "'asset:variables/Count' links to type IntVariable where type FloatVariable is expected"},
    };
    for (const Case& c : cases) {
        // Starts as the constant 5, which no case contains, so a read that changed the reference
        // before throwing would show in the two checks after the catch.
        FloatReference ref{5.0f};
        engine::ContentReader reader(engine, "test.json");
        try {
            engine::Codec<FloatReference>::Read(ref, Json::parse(c.json), reader);
            // Reached only when the read did not throw. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const engine::ContentError& error) {
            EXPECT_EQ(error.Reason(), c.reason) << c.json;
            EXPECT_EQ(error.JsonPath(), c.path) << c.json;
            EXPECT_EQ(error.File(), "test.json");
        }
        EXPECT_TRUE(ref.UseConstant()) << "a refused read leaves the reference as it was";
        EXPECT_EQ(ref.Value(), 5);
    }
}

}  // namespace
