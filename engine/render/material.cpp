/*
 * Stores a material's colours and textures as lists of name and value pairs, and converts them to
 * and from JSON objects. Lookups walk the list and compare names exactly. The setters overwrite a
 * matching entry or append a new one, so names set through them stay unique and keep their places.
 */
#include "engine/render/material.h"

#include <nlohmann/json.hpp>

#include "engine/content/registration.h"

namespace engine {

template <>
struct Codec<MaterialColors> {
    static void Read(MaterialColors& colors, const Json& in, ContentReader& reader) {
        if (!in.is_object()) {
            reader.Fail("expected an object of colour property names to colours, got " +
                        std::string(JsonKind(in)));
        }
        // Filled aside and moved into place only at the end, so an exception partway through
        // leaves the earlier colours as they were.
        MaterialColors read;
        for (auto it = in.begin(); it != in.end(); ++it) {
            // Named so that it lives until the iteration ends; the name check and the colour's own
            // reading both happen inside it.
            auto scope = reader.At(it.key());
            if (it.key().empty()) reader.Fail("a colour property needs a name");
            Color color;
            Codec<Color>::Read(color, it.value(), reader);
            read.entries.emplace_back(it.key(), color);
        }
        colors = std::move(read);
    }
    static void Write(const MaterialColors& colors, Json& out, ContentWriter& writer) {
        out = Json::object();
        for (const auto& [name, color] : colors.entries) {
            // Indexing with a new name adds a null member, which the colour's codec then fills in
            // place.
            Codec<Color>::Write(color, out[name], writer);
        }
    }
};

template <>
struct Codec<MaterialTextures> {
    static void Read(MaterialTextures& textures, const Json& in, ContentReader& reader) {
        if (!in.is_object()) {
            reader.Fail("expected an object of texture property names to texture links, got " +
                        std::string(JsonKind(in)));
        }
        // Built aside like the colours: the material's textures are replaced only once every entry
        // has been read.
        MaterialTextures read;
        for (auto it = in.begin(); it != in.end(); ++it) {
            auto scope = reader.At(it.key());
            if (it.key().empty()) reader.Fail("a texture property needs a name");
            Ref<Texture2D> texture;
            Codec<Ref<Texture2D>>::Read(texture, it.value(), reader);
            read.entries.emplace_back(it.key(), texture);
        }
        textures = std::move(read);
    }
    static void Write(const MaterialTextures& textures, Json& out, ContentWriter& writer) {
        out = Json::object();
        for (const auto& [name, texture] : textures.entries) {
            Codec<Ref<Texture2D>>::Write(texture, out[name], writer);
        }
    }
};

bool Material::HasColor(std::string_view property) const {
    for (const auto& entry : colors.entries) {
        if (entry.first == property) return true;
    }
    return false;
}

// Clear can also be a stored colour, so only HasColor tells a missing property from one set to
// clear.
Color Material::GetColor(std::string_view property) const {
    for (const auto& [name, color] : colors.entries) {
        if (name == property) return color;
    }
    return Color::Clear();
}

void Material::SetColor(std::string_view property, Color color) {
    for (auto& entry : colors.entries) {
        if (entry.first == property) {
            entry.second = color;
            return;
        }
    }
    colors.entries.emplace_back(std::string(property), color);
}

// Tells whether the entry exists, not whether its texture does: a property set to null still
// counts, while GetTexture returns null for it.
bool Material::HasTexture(std::string_view property) const {
    for (const auto& entry : textures.entries) {
        if (entry.first == property) return true;
    }
    return false;
}

Texture2D* Material::GetTexture(std::string_view property) const {
    for (const auto& [name, texture] : textures.entries) {
        if (name == property) return texture.Get();
    }
    return nullptr;
}

void Material::SetTexture(std::string_view property, Texture2D* texture) {
    for (auto& entry : textures.entries) {
        if (entry.first == property) {
            // Setting null keeps the entry with an empty link, so the property holds its place in
            // the order and is still written out.
            entry.second = texture;
            return;
        }
    }
    textures.entries.emplace_back(std::string(property), texture);
}

ENGINE_REGISTER_TYPE(Material, "Material") {
    type.Field("colors", &Material::colors).Field("textures", &Material::textures);
}

}  // namespace engine
