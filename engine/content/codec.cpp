/*
 * Turns authored values into JSON and back, failing through the ContentReader when the JSON has
 * the wrong shape. Readers check the kind of a value before taking it and count on Fail not
 * returning, since the lines after it use what was just checked. Composite readers open a
 * reader.At scope around each nested read and end in small helpers such as ReadFloats and ReadInt.
 * Bounds, curves, gradients and callback lists are gathered in locals and stored last, so a
 * failure leaves the target as it was. Links and layer names go through the reader and the writer.
 */
#include "engine/content/codec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {
namespace {

float ReadNumber(const Json& in, ContentReader& reader) {
    // Checked first because get would turn a boolean into 0 or 1, and would throw the JSON
    // library's own error for a text, instead of failing through the reader.
    if (!in.is_number()) reader.Fail("expected a number, got " + std::string(JsonKind(in)));
    return in.get<float>();
}

// Gives 0 to 15, or -1 for any other character, which ParseHexColor takes as a refusal. Either
// case will do: 'b' and 'B' are both 11.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "#rrggbbaa".
bool ParseHexColor(const std::string& text, Color& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    std::uint8_t channels[4] = {0, 0, 0, 255};
    // Each pair of digits is one channel. "#ff8000" has size 7, so the loop runs three times and
    // gives 255, 128 and 0, while alpha keeps its preset 255.
    for (std::size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        const int hi = HexDigit(text[1 + 2 * i]);
        const int lo = HexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return false;
        channels[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    // Reached only when the whole text has passed, so a refused colour leaves `out` untouched.
    out = Color::FromRgba8(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// The pointer looks into `in` and is null for a missing key. A key that holds null still gives a
// pointer, so callers can tell the two cases apart.
const Json* Member(const Json& in, const char* key) {
    auto it = in.find(key);
    return it == in.end() ? nullptr : &*it;
}

// Catches misspelt fields, which would otherwise be passed over and leave a default in place. `in`
// must be an object, because key() throws for other kinds, so callers test is_object first.
void RejectUnknownKeys(const Json& in, std::initializer_list<std::string_view> known,
                       ContentReader& reader, std::string_view what) {
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
            auto scope = reader.At(it.key());
            reader.Fail("unknown field '" + it.key() + "' of " + std::string(what));
        }
    }
}

// The type name a method declares for its parameter picks the codec, not the JSON: 2 becomes an
// int for "int" and a float for "float". A name that matches no branch is taken for an object
// type, and the Value then holds the object's id instead of a pointer.
Value ReadArgument(const Json& in, std::string_view parameterType, ContentReader& reader) {
    if (parameterType == "bool") {
        bool b = false;
        Codec<bool>::Read(b, in, reader);
        return b;
    }
    if (parameterType == "int") return ReadInt(in, reader);
    if (parameterType == "float") return ReadFloat(in, reader);
    if (parameterType == "string") {
        std::string s;
        Codec<std::string>::Read(s, in, reader);
        return s;
    }
    if (parameterType == "Vector2") {
        Vector2 v;
        Codec<Vector2>::Read(v, in, reader);
        return v;
    }
    if (parameterType == "Vector3") {
        Vector3 v;
        Codec<Vector3>::Read(v, in, reader);
        return v;
    }
    if (parameterType == "Quaternion") {
        Quaternion q;
        Codec<Quaternion>::Read(q, in, reader);
        return q;
    }
    if (parameterType == "Color") {
        Color c;
        Codec<Color>::Read(c, in, reader);
        return c;
    }
    // An object parameter: the argument is a link.
    if (in.is_null()) return ObjectId{};
    if (!in.is_string()) reader.Fail("expected a link, got " + std::string(JsonKind(in)));
    static const LinkType anyObject = LinkType::For<Object>();
    Object* target = reader.ResolveLink(in.get<std::string>(), anyObject);
    return target ? target->Id() : ObjectId{};
}

// The reverse of ReadArgument, with the alternative held by the Value picking the codec. An id
// needs its own branch, since it must be turned back into an object before the writer can make a
// link of it.
Json WriteArgument(const Value& value, ContentWriter& writer) {
    return std::visit(
        [&](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<V, ObjectId>) {
                return writer.LinkText(ObjectTable::Find(v));
            } else {
                Json out;
                Codec<V>::Write(v, out, writer);
                return out;
            }
        },
        value);
}

}  // namespace

std::string_view JsonKind(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        // Binary and discarded values, which the library can hold beside the JSON kinds, end here.
        default:
            return "an unusable value";
    }
}

float ReadFloat(const Json& in, ContentReader& reader) {
    const float value = ReadNumber(in, reader);
    // A JSON number may be too large for a float: 1e39 comes out of ReadNumber as infinity and is
    // refused here.
    if (!std::isfinite(value)) reader.Fail("the number is out of range");
    return value;
}

// Takes a whole number in either spelling, 3 or 3.0, and refuses 3.5. Integer fields, integer
// arguments and layer bits all pass through here.
int ReadInt(const Json& in, ContentReader& reader) {
    if (in.is_number_integer()) {
        // Read at 64 bits first, so that 3000000000 can be compared with the range of int instead
        // of being cut down to fit it.
        const auto wide = in.get<std::int64_t>();
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
            reader.Fail("the integer is out of range");
        }
        return static_cast<int>(wide);
    }
    if (in.is_number_unsigned()) reader.Fail("the integer is out of range");
    if (in.is_number_float()) {
        const double d = in.get<double>();
        // trunc(2.5) is 2, which differs, so 2.5 is refused. The range test has to come before the
        // cast, since converting a double that an int cannot hold is undefined.
        if (std::trunc(d) == d && std::abs(d) <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
        reader.Fail("expected an integer, got a number with a fraction");
    }
    reader.Fail("expected an integer, got " + std::string(JsonKind(in)));
}

// `out` needs room for `count` floats, and the list may hold from `minimum` to `count` of them.
// Places past the end of a shorter list are not written, so callers that allow one fill in
// defaults first: colours preset alpha to 1, curve keys their tangents to 0.
void ReadFloats(const Json& in, ContentReader& reader, float* out, std::size_t count,
                std::size_t minimum) {
    if (!in.is_array() || in.size() < minimum || in.size() > count) {
        const std::string sizes = minimum == count
                                      ? std::to_string(count)
                                      : std::to_string(minimum) + " to " + std::to_string(count);
        reader.Fail(
            "expected a list of " + sizes + " numbers, got " +
            (in.is_array() ? "a list of " + std::to_string(in.size()) : std::string(JsonKind(in))));
    }
    for (std::size_t i = 0; i < in.size(); ++i) {
        // The scope lasts for one turn of the loop, so a failure is tied to the element being
        // read.
        auto scope = reader.At(i);
        out[i] = ReadFloat(in[i], reader);
    }
}

// 12.0f is written as 12. The limit of 1e9 keeps the integer cast in range and also turns away
// infinity, which equals its own truncation.
Json FloatToJson(float value) {
    // Whole numbers are written as integers, and others in the fewest digits that read back as
    // the same float (0.2, not 0.20000000298023224), which reads better in hand-edited files.
    if (std::trunc(value) == value && std::abs(value) < 1e9f)
        return static_cast<std::int64_t>(value);
    // JSON has no form for NaN or infinity, so they become null.
    if (!std::isfinite(value)) return nullptr;
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof(text), value);
    if (error != std::errc()) return value;
    // The JSON holds doubles, so the digits are parsed again as one; widening the float directly
    // would bring back the long tail of digits. The string copy is needed because to_chars adds no
    // terminator and strtod looks for one.
    return std::strtod(std::string(text, end).c_str(), nullptr);
}

Json FloatsToJson(const float* values, std::size_t count) {
    Json out = Json::array();
    for (std::size_t i = 0; i < count; ++i) out.push_back(FloatToJson(values[i]));
    return out;
}

void WriteFloats(const float* values, std::size_t count, Json& out) {
    out = FloatsToJson(values, count);
}

int ReadEnumMember(const EnumInfo* info, const Json& in, ContentReader& reader) {
    if (!info) reader.Fail("this enumeration is not registered");
    // Numbers are refused, so renumbering an enumeration does not change what existing content
    // means.
    if (!in.is_string()) {
        reader.Fail("expected a member name of " + info->name + ", got " +
                    std::string(JsonKind(in)));
    }
    const auto member = info->ValueOf(in.get<std::string>());
    if (!member) reader.Fail("'" + in.get<std::string>() + "' is not a member of " + info->name);
    return *member;
}

void WriteEnumMember(const EnumInfo* info, int value, Json& out) {
    const auto name = info ? info->NameOf(value) : std::nullopt;
    if (name) {
        out = std::string(*name);
    } else {
        out = value;
    }
}

std::size_t ReadListSize(const Json& in, ContentReader& reader) {
    // Tested before asking for the size, because size() also answers for other kinds: the number
    // of fields for an object, 1 for a text, 0 for null.
    if (!in.is_array())
        reader.Fail(std::string("expected a list, got ") + std::string(JsonKind(in)));
    return in.size();
}

// The index is not checked, so it must be below the size that ReadListSize gave for the same list.
const Json& ListElement(const Json& list, std::size_t index) {
    return list[index];
}

void StartList(Json& out) {
    out = Json::array();
}

// The reference holds until the next append, which may move the elements. Finish writing one
// element before adding another, as the vector codec does.
Json& AppendListElement(Json& list) {
    list.push_back(nullptr);
    return list.back();
}

std::optional<std::string_view> ReadLinkText(const Json& in, ContentReader& reader) {
    if (in.is_null()) return std::nullopt;
    if (!in.is_string())
        reader.Fail(std::string("expected a link, got ") + std::string(JsonKind(in)));
    // get_ref reaches the string inside `in` without copying it, where a view of a copy would
    // dangle on return. The result can be used only while that JSON is alive and unchanged.
    return in.get_ref<const std::string&>();
}

void WriteLink(const Object* target, Json& out, ContentWriter& writer) {
    out = writer.LinkText(target);
}

void Codec<bool>::Read(bool& value, const Json& in, ContentReader& reader) {
    // Strict on purpose of kind: 0, 1 and "true" are refused as well.
    if (!in.is_boolean())
        reader.Fail(std::string("expected true or false, got ") + std::string(JsonKind(in)));
    value = in.get<bool>();
}

void Codec<bool>::Write(bool value, Json& out, ContentWriter&) {
    out = value;
}

void Codec<int>::Write(int value, Json& out, ContentWriter&) {
    out = value;
}

void Codec<float>::Write(float value, Json& out, ContentWriter&) {
    out = FloatToJson(value);
}

void Codec<std::string>::Read(std::string& value, const Json& in, ContentReader& reader) {
    // Null stands for an empty text here, while the number and boolean readers refuse it.
    if (in.is_null()) {
        value.clear();
        return;
    }
    if (!in.is_string())
        reader.Fail(std::string("expected a text, got ") + std::string(JsonKind(in)));
    value = in.get<std::string>();
}

void Codec<std::string>::Write(const std::string& value, Json& out, ContentWriter&) {
    out = value;
}

// Reads Euler degrees or four numbers, but Write produces only the four numbers, so a rotation
// typed in degrees changes form once it is saved.
void Codec<Quaternion>::Read(Quaternion& q, const Json& in, ContentReader& reader) {
    if (in.is_object()) {
        RejectUnknownKeys(in, {"euler"}, reader, "a rotation");
        const Json* euler = Member(in, "euler");
        if (!euler) reader.Fail("a rotation object needs \"euler\": [x, y, z] in degrees");
        auto scope = reader.At("euler");
        Vector3 degrees;
        Codec<Vector3>::Read(degrees, *euler, reader);
        q = Quaternion::Euler(degrees);
        return;
    }
    float f[4];
    ReadFloats(in, reader, f, 4, 4);
    const Quaternion read{f[0], f[1], f[2], f[3]};
    // A shared quaternion value may be all zero; any other is a rotation, kept at unit length.
    const float length = std::sqrt(Quaternion::Dot(read, read));
    // [0, 0, 0, 2] has length 2 and becomes [0, 0, 0, 1]. All zeros have no direction to scale, so
    // they are kept as read.
    q = length == 0.0f ? read : read.Normalized();
}

void Codec<Bounds>::Read(Bounds& b, const Json& in, ContentReader& reader) {
    if (!in.is_object()) {
        reader.Fail("expected bounds {\"center\": [..], \"extents\": [..]}, got " +
                    std::string(JsonKind(in)));
    }
    RejectUnknownKeys(in, {"center", "extents"}, reader, "bounds");
    // Filled apart from `b`, so bad extents cannot leave a new center beside old extents, and a
    // field the JSON lacks does not keep the earlier value of `b`.
    Bounds read;
    if (const Json* center = Member(in, "center")) {
        auto scope = reader.At("center");
        Codec<Vector3>::Read(read.center, *center, reader);
    }
    if (const Json* extents = Member(in, "extents")) {
        auto scope = reader.At("extents");
        Codec<Vector3>::Read(read.extents, *extents, reader);
    }
    b = read;
}

void Codec<Bounds>::Write(const Bounds& b, Json& out, ContentWriter& writer) {
    out = Json::object();
    Codec<Vector3>::Write(b.center, out["center"], writer);
    Codec<Vector3>::Write(b.extents, out["extents"], writer);
}

void Codec<Color>::Read(Color& c, const Json& in, ContentReader& reader) {
    if (in.is_string()) {
        if (!ParseHexColor(in.get<std::string>(), c)) {
            reader.Fail("expected a colour as \"#rrggbb\" or \"#rrggbbaa\", got '" +
                        in.get<std::string>() + "'");
        }
        return;
    }
    // Alpha is preset because three numbers are enough: [1, 0.5, 0] ends with alpha 1. The numbers
    // are used as given, without clamping to 0..1.
    float f[4] = {0, 0, 0, 1};
    ReadFloats(in, reader, f, 4, 3);
    c = {f[0], f[1], f[2], f[3]};
}

void Codec<LayerMask>::Read(LayerMask& mask, const Json& in, ContentReader& reader) {
    // Plain bits, the form Write falls back to when a layer in the mask has no name.
    if (in.is_number()) {
        mask = ReadInt(in, reader);
        return;
    }
    if (!in.is_array())
        reader.Fail("expected a list of layer names, got " + std::string(JsonKind(in)));
    int bits = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        auto scope = reader.At(i);
        if (!in[i].is_string())
            reader.Fail("expected a layer name, got " + std::string(JsonKind(in[i])));
        // Each name sets one bit: layers 0 and 3 give 1 | 8 = 9. A repeated name sets the same bit
        // again, and an empty list gives 0.
        bits |= 1 << reader.LayerByName(in[i].get<std::string>());
    }
    mask = bits;
}

void Codec<LayerMask>::Write(LayerMask mask, Json& out, ContentWriter& writer) {
    out = Json::array();
    for (int layer = 0; layer < LayerMask::kLayerCount; ++layer) {
        if (!(mask.value & (1 << layer))) continue;
        const std::string_view name = writer.Layers().LayerToName(layer);
        // One unnamed layer turns the whole mask into a number, replacing the names gathered so
        // far, so the output is never a mix of the two. With bits 0 and 3 set and layer 3 unnamed,
        // the list with the name of layer 0 is dropped and 9 is written.
        if (name.empty()) {
            out = mask.value;  // an unnamed layer can only be kept as bits
            return;
        }
        out.push_back(std::string(name));
    }
}

void Codec<AnimationCurve>::Read(AnimationCurve& curve, const Json& in, ContentReader& reader) {
    // {"keys": [[time, value, inTangent, outTangent], ...]}; tangents default to flat.
    if (!in.is_object())
        reader.Fail("expected a curve {\"keys\": [...]}, got " + std::string(JsonKind(in)));
    RejectUnknownKeys(in, {"keys"}, reader, "a curve");
    const Json* keys = Member(in, "keys");
    // Stays empty when the object has no "keys", which gives a curve without keys and not a
    // failure.
    std::vector<Keyframe> read;
    if (keys) {
        auto scope = reader.At("keys");
        if (!keys->is_array())
            reader.Fail("expected a list of keys, got " + std::string(JsonKind(*keys)));
        for (std::size_t i = 0; i < keys->size(); ++i) {
            auto keyScope = reader.At(i);
            // Zeroed because a key may stop after its value: [0.5, 2] gives time 0.5, value 2 and
            // both tangents 0.
            float f[4] = {0, 0, 0, 0};
            ReadFloats((*keys)[i], reader, f, 4, 2);
            read.push_back(Keyframe{f[0], f[1], f[2], f[3]});
        }
    }
    curve = AnimationCurve(std::move(read));
}

void Codec<AnimationCurve>::Write(const AnimationCurve& curve, Json& out, ContentWriter&) {
    Json keys = Json::array();
    for (const Keyframe& k : curve.Keys()) {
        // The order must match the one Read uses to build a Keyframe. Both tangents are written
        // even when they are flat.
        const float f[] = {k.time, k.value, k.inTangent, k.outTangent};
        keys.push_back(FloatsToJson(f, 4));
    }
    out = Json::object();
    out["keys"] = std::move(keys);
}

void Codec<Gradient>::Read(Gradient& gradient, const Json& in, ContentReader& reader) {
    // {"mode": "Blend", "colors": [[r, g, b, time], ...], "alphas": [[alpha, time], ...]}
    if (!in.is_object())
        reader.Fail("expected a gradient object, got " + std::string(JsonKind(in)));
    RejectUnknownKeys(in, {"mode", "colors", "alphas"}, reader, "a gradient");
    // Gathered here and handed to the gradient at the end, so it keeps its old keys and mode if a
    // later field fails. A field that is absent gives an empty list or Blend, not the gradient's
    // previous setting.
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    GradientMode mode = GradientMode::Blend;
    if (const Json* m = Member(in, "mode")) {
        auto scope = reader.At("mode");
        const std::string name = m->is_string() ? m->get<std::string>() : std::string();
        if (name == "Blend") {
            mode = GradientMode::Blend;
        } else if (name == "Fixed") {
            mode = GradientMode::Fixed;
        } else {
            reader.Fail("a gradient's mode is \"Blend\" or \"Fixed\"");
        }
    }
    // Shared by both key lists, which differ in width and in what `add` builds. An absent list
    // returns early and leaves its vector empty. The width is passed as both count and minimum, so
    // `f` is filled completely before `add` sees it, though it starts uninitialised.
    auto readKeys = [&](const char* key, std::size_t width, auto&& add) {
        const Json* list = Member(in, key);
        if (!list) return;
        auto scope = reader.At(key);
        if (!list->is_array())
            reader.Fail("expected a list of keys, got " + std::string(JsonKind(*list)));
        for (std::size_t i = 0; i < list->size(); ++i) {
            auto keyScope = reader.At(i);
            float f[4];
            ReadFloats((*list)[i], reader, f, width, width);
            add(f);
        }
    };
    readKeys("colors", 4, [&](const float* f) {
        // The fourth number is the time, not alpha: [1, 0, 0, 0.25] is red at time 0.25. Alpha is
        // fixed at 1 because opacity has keys of its own.
        colors.push_back({Color{f[0], f[1], f[2], 1}, f[3]});
    });
    readKeys("alphas", 2, [&](const float* f) { alphas.push_back({f[0], f[1]}); });
    gradient.SetKeys(std::move(colors), std::move(alphas));
    gradient.SetMode(mode);
}

void Codec<Gradient>::Write(const Gradient& gradient, Json& out, ContentWriter&) {
    out = Json::object();
    out["mode"] = gradient.Mode() == GradientMode::Fixed ? "Fixed" : "Blend";
    Json colors = Json::array();
    for (const auto& key : gradient.ColorKeys()) {
        // Time takes the place where a colour would have alpha, as the reader expects. Opacity
        // goes out in the separate list below.
        const float f[] = {key.color.r, key.color.g, key.color.b, key.time};
        colors.push_back(FloatsToJson(f, 4));
    }
    Json alphas = Json::array();
    for (const auto& key : gradient.AlphaKeys()) {
        const float f[] = {key.alpha, key.time};
        alphas.push_back(FloatsToJson(f, 2));
    }
    out["colors"] = std::move(colors);
    out["alphas"] = std::move(alphas);
}

// Whether an event argument of one value type can be passed to a parameter of another: numbers
// convert among themselves, as FromValue does.
bool Passable(std::string_view eventType, std::string_view parameterType) {
    if (eventType == parameterType) return true;
    const auto number = [](std::string_view t) {
        return t == "int" || t == "float" || t == "bool";
    };
    if (!number(eventType) || !number(parameterType)) return false;
    // Among the number types one pair is refused, a float from the event for a bool parameter. An
    // int for a bool and a bool for a float both pass.
    return parameterType != "bool" || eventType != "float";
}

// Checks each entry against its resolved target while the content is read: the target must exist,
// its type must have the method, and the arguments must fit. A wrong binding thus fails here and
// not when the event is raised. `calls` is replaced only after the last entry has passed.
void ReadAuthoredCalls(std::vector<AuthoredCall>& calls,
                       std::span<const std::string_view> eventTypes, const Json& in,
                       ContentReader& reader) {
    if (!in.is_array())
        reader.Fail("expected a list of callbacks, got " + std::string(JsonKind(in)));
    std::vector<AuthoredCall> read;
    static const LinkType anyObject = LinkType::For<Object>();
    for (std::size_t i = 0; i < in.size(); ++i) {
        auto scope = reader.At(i);
        const Json& entry = in[i];
        if (!entry.is_object())
            reader.Fail("expected a callback object, got " + std::string(JsonKind(entry)));
        RejectUnknownKeys(entry, {"target", "method", "argument"}, reader, "a callback");
        const Json* target = Member(entry, "target");
        const Json* method = Member(entry, "method");
        if (!target || !target->is_string()) reader.Fail("a callback needs a \"target\" link");
        if (!method || !method->is_string()) reader.Fail("a callback needs a \"method\" name");
        AuthoredCall call;
        {
            // Kept in its own block so that this scope closes before the one for "method" opens.
            auto at = reader.At("target");
            Object* object = reader.ResolveLink(target->get<std::string>(), anyObject);
            if (!object) reader.Fail("a callback needs a target");
            call.target = object;
        }
        call.method = method->get<std::string>();
        auto at = reader.At("method");
        const TypeInfo* type = call.target->Type();
        // The lookup uses the type of the object the link led to, so the target has to be resolved
        // first. An object without type information is treated like one that lacks the method.
        call.resolved = type ? type->FindMethod(call.method) : nullptr;
        if (!call.resolved) {
            reader.Fail("unknown method '" + call.method + "' on " + call.target->TypeName());
        }
        const std::size_t arity = call.resolved->Arity();
        if (const Json* argument = Member(entry, "argument")) {
            auto argScope = reader.At("argument");
            // A constant fills exactly one parameter, so a method with none or with two cannot
            // take it.
            if (arity != 1) {
                reader.Fail("'" + call.method + "' takes " + std::to_string(arity) +
                            " arguments, not one constant");
            }
            call.argument = ReadArgument(*argument, call.resolved->parameterTypes[0], reader);
        } else if (arity != 0) {
            // Without a constant the event's own arguments must fit, in number and in place. An
            // event with one float suits a method taking an int, but not one taking a bool or two
            // floats. When `eventTypes` is empty, only methods without parameters get past this
            // branch.
            bool fits = arity == eventTypes.size();
            for (std::size_t p = 0; fits && p < arity; ++p) {
                fits = Passable(eventTypes[p], call.resolved->parameterTypes[p]);
            }
            if (!fits) {
                reader.Fail(
                    "'" + call.method + "' takes " + std::to_string(arity) +
                    " arguments: give it a constant \"argument\" or bind a method that fits the "
                    "event");
            }
        }
        read.push_back(std::move(call));
    }
    calls = std::move(read);
}

// The resolved method is not written, because the reader finds it again from the target and the
// method name.
void WriteAuthoredCalls(const std::vector<AuthoredCall>& calls, Json& out, ContentWriter& writer) {
    out = Json::array();
    for (const AuthoredCall& call : calls) {
        Json entry = Json::object();
        entry["target"] = writer.LinkText(call.target.Get());
        entry["method"] = call.method;
        // The field is left out when no constant is set, since the reader takes a present
        // "argument", even null, as a constant.
        if (call.argument) entry["argument"] = WriteArgument(*call.argument, writer);
        out.push_back(std::move(entry));
    }
}

}  // namespace engine
