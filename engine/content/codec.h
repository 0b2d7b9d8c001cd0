#pragma once

// How each kind of authored value is read from and written to JSON. Content names values the
// way a designer types them: numbers, [x, y, z] vectors, quaternions as [x, y, z, w] or
// {"euler": [x, y, z]}, colours as [r, g, b, a] or "#rrggbbaa", enumerations by member name,
// layer masks as lists of layer names, bounds as {"center": [..], "extents": [..]}, links as
// "#id", "#id/Type", "asset:path", "template:path".
//
// Every class with authored fields includes this header, so it sees the JSON library only as a
// forward declaration: whatever the codec templates below need of a JSON value goes through the
// small helpers declared here and defined in codec.cpp, and only the sources that handle JSON
// themselves include <nlohmann/json.hpp>.

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/content/content_io.h"
#include "engine/core/bindable_event.h"
#include "engine/core/ref.h"
#include "engine/core/type_registry.h"
#include "engine/math/animation_curve.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "engine/math/layer_mask.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

// The primary template covers registered structs: a JSON object of their authored fields.
template <class T, class Enable>
struct Codec {
    static_assert(std::is_class_v<T>, "no content codec for this type");
    static void Read(T& value, const Json& in, ContentReader& reader) {
        reader.ReadStruct(std::type_index(typeid(T)), &value, in);
    }
    static void Write(const T& value, Json& out, ContentWriter& writer) {
        writer.WriteStruct(std::type_index(typeid(T)), &value, out);
    }
};

// What a JSON value is, for error messages.
std::string_view JsonKind(const Json& value);

float ReadFloat(const Json& in, ContentReader& reader);
int ReadInt(const Json& in, ContentReader& reader);
// A fixed-size list of numbers such as a vector.
void ReadFloats(const Json& in, ContentReader& reader, float* out, std::size_t count,
                std::size_t minimum);
Json FloatToJson(float value);
Json FloatsToJson(const float* values, std::size_t count);
// Writes a fixed-size list of numbers.
void WriteFloats(const float* values, std::size_t count, Json& out);

// An enumeration by member name; `info` is its registration, null when it has none.
int ReadEnumMember(const EnumInfo* info, const Json& in, ContentReader& reader);
void WriteEnumMember(const EnumInfo* info, int value, Json& out);

// A list: its length, after failing on anything else; its elements by index.
std::size_t ReadListSize(const Json& in, ContentReader& reader);
const Json& ListElement(const Json& list, std::size_t index);
// Makes `out` an empty list, and appends a null element to it to be written in place.
void StartList(Json& out);
Json& AppendListElement(Json& list);

// The text of a link, none for null; fails on any other kind of value.
std::optional<std::string_view> ReadLinkText(const Json& in, ContentReader& reader);
void WriteLink(const Object* target, Json& out, ContentWriter& writer);

template <>
struct Codec<bool> {
    static void Read(bool& value, const Json& in, ContentReader& reader);
    static void Write(bool value, Json& out, ContentWriter&);
};

template <>
struct Codec<int> {
    static void Read(int& value, const Json& in, ContentReader& reader) {
        value = ReadInt(in, reader);
    }
    static void Write(int value, Json& out, ContentWriter&);
};

template <>
struct Codec<float> {
    static void Read(float& value, const Json& in, ContentReader& reader) {
        value = ReadFloat(in, reader);
    }
    static void Write(float value, Json& out, ContentWriter&);
};

template <>
struct Codec<std::string> {
    static void Read(std::string& value, const Json& in, ContentReader& reader);
    static void Write(const std::string& value, Json& out, ContentWriter&);
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(E& value, const Json& in, ContentReader& reader) {
        value = static_cast<E>(
            ReadEnumMember(TypeRegistry::Instance().FindEnum(typeid(E)), in, reader));
    }
    static void Write(E value, Json& out, ContentWriter&) {
        WriteEnumMember(TypeRegistry::Instance().FindEnum(typeid(E)), static_cast<int>(value), out);
    }
};

template <>
struct Codec<Vector2> {
    static void Read(Vector2& v, const Json& in, ContentReader& reader) {
        float f[2];
        ReadFloats(in, reader, f, 2, 2);
        v = {f[0], f[1]};
    }
    static void Write(Vector2 v, Json& out, ContentWriter&) {
        const float f[] = {v.x, v.y};
        WriteFloats(f, 2, out);
    }
};

template <>
struct Codec<Vector3> {
    static void Read(Vector3& v, const Json& in, ContentReader& reader) {
        float f[3];
        ReadFloats(in, reader, f, 3, 3);
        v = {f[0], f[1], f[2]};
    }
    static void Write(Vector3 v, Json& out, ContentWriter&) {
        const float f[] = {v.x, v.y, v.z};
        WriteFloats(f, 3, out);
    }
};

template <>
struct Codec<Vector4> {
    static void Read(Vector4& v, const Json& in, ContentReader& reader) {
        float f[4];
        ReadFloats(in, reader, f, 4, 4);
        v = {f[0], f[1], f[2], f[3]};
    }
    static void Write(Vector4 v, Json& out, ContentWriter&) {
        const float f[] = {v.x, v.y, v.z, v.w};
        WriteFloats(f, 4, out);
    }
};

// {"center": [x, y, z], "extents": [x, y, z]}; a missing part is zero.
template <>
struct Codec<Bounds> {
    static void Read(Bounds& b, const Json& in, ContentReader& reader);
    static void Write(const Bounds& b, Json& out, ContentWriter& writer);
};

template <>
struct Codec<Quaternion> {
    static void Read(Quaternion& q, const Json& in, ContentReader& reader);
    static void Write(Quaternion q, Json& out, ContentWriter&) {
        const float f[] = {q.x, q.y, q.z, q.w};
        WriteFloats(f, 4, out);
    }
};

template <>
struct Codec<Color> {
    static void Read(Color& c, const Json& in, ContentReader& reader);
    static void Write(Color c, Json& out, ContentWriter&) {
        const float f[] = {c.r, c.g, c.b, c.a};
        WriteFloats(f, 4, out);
    }
};

template <>
struct Codec<LayerMask> {
    static void Read(LayerMask& mask, const Json& in, ContentReader& reader);
    static void Write(LayerMask mask, Json& out, ContentWriter& writer);
};

template <>
struct Codec<AnimationCurve> {
    static void Read(AnimationCurve& curve, const Json& in, ContentReader& reader);
    static void Write(const AnimationCurve& curve, Json& out, ContentWriter&);
};

template <>
struct Codec<Gradient> {
    static void Read(Gradient& gradient, const Json& in, ContentReader& reader);
    static void Write(const Gradient& gradient, Json& out, ContentWriter&);
};

template <class T>
struct Codec<std::vector<T>> {
    static void Read(std::vector<T>& list, const Json& in, ContentReader& reader) {
        const std::size_t size = ReadListSize(in, reader);
        std::vector<T> read(size);
        for (std::size_t i = 0; i < size; ++i) {
            auto scope = reader.At(i);
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                Codec<bool>::Read(b, ListElement(in, i), reader);
                read[i] = b;
            } else {
                Codec<T>::Read(read[i], ListElement(in, i), reader);
            }
        }
        list = std::move(read);
    }
    static void Write(const std::vector<T>& list, Json& out, ContentWriter& writer) {
        StartList(out);
        for (const auto& item : list) Codec<T>::Write(item, AppendListElement(out), writer);
    }
};

template <class T>
struct Codec<Ref<T>> {
    static void Read(Ref<T>& ref, const Json& in, ContentReader& reader) {
        const std::optional<std::string_view> text = ReadLinkText(in, reader);
        if (!text) {
            ref.Reset();
            return;
        }
        static const LinkType type = LinkType::For<T>();
        ref = Ref<T>(static_cast<T*>(reader.ResolveLink(*text, type)));
    }
    static void Write(const Ref<T>& ref, Json& out, ContentWriter& writer) {
        WriteLink(ref.Get(), out, writer);
    }
};

// Authored callbacks: [{"target": "#door/Door", "method": "Open", "argument": 2}, ...].
// `eventTypes` are the value type names of the event's arguments, empty when they cannot travel
// as values; a method bound without a constant takes no arguments or exactly those.
void ReadAuthoredCalls(std::vector<AuthoredCall>& calls,
                       std::span<const std::string_view> eventTypes, const Json& in,
                       ContentReader& reader);
void WriteAuthoredCalls(const std::vector<AuthoredCall>& calls, Json& out, ContentWriter& writer);

template <class... Args>
struct Codec<BindableEvent<Args...>> {
    using Event = BindableEvent<Args...>;
    static void Read(Event& event, const Json& in, ContentReader& reader) {
        if constexpr (Event::kArgsAsValues) {
            static constexpr std::array<std::string_view, sizeof...(Args)> kTypes{
                ValueTypeNameOf<Args>()...};
            ReadAuthoredCalls(event.AuthoredCalls(), kTypes, in, reader);
        } else {
            ReadAuthoredCalls(event.AuthoredCalls(), {}, in, reader);
        }
    }
    static void Write(const Event& event, Json& out, ContentWriter& writer) {
        WriteAuthoredCalls(event.AuthoredCalls(), out, writer);
    }
};

}  // namespace engine
