/*
 * Checks the shape of an authored reference before its value is read, and prepares the object a
 * reference is written into. Neither step knows the value's type: the codec template takes the
 * mode from whichever pointer is set and passes that part to the value's own codec.
 */
#include "framework/scriptable/reference_codec.h"

#include <nlohmann/json.hpp>

namespace Quillfen::References {
namespace {

constexpr std::string_view kConstantKey = "constant";

std::string Form(std::string_view linkKey) {
    return "{\"constant\": value} or {\"" + std::string(linkKey) + "\": \"asset:path\"}";
}

}  // namespace

ReferenceParts ReadReferenceParts(const engine::Json& in, std::string_view linkKey,
                                  engine::ContentReader& reader) {
    if (!in.is_object()) {
        reader.Fail("expected " + Form(linkKey) + ", got " + std::string(engine::JsonKind(in)));
    }
    // Unknown keys are looked for first, so a misspelt key is reported by name and not merely as a
    // missing part.
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (it.key() == kConstantKey || it.key() == linkKey) continue;
        auto scope = reader.At(it.key());
        reader.Fail("unknown field '" + it.key() + "' of a reference: expected " + Form(linkKey));
    }
    const auto constant = in.find(std::string(kConstantKey));
    // Presence is what counts, not content: a link authored as null is found here and accepted as
    // a missing variable.
    const auto link = in.find(std::string(linkKey));
    if (constant != in.end() && link != in.end()) {
        reader.Fail("a reference takes either \"constant\" or \"" + std::string(linkKey) +
                    "\", not both");
    }
    if (constant == in.end() && link == in.end()) reader.Fail("expected " + Form(linkKey));
    // The pointers lead into `in` and hold only while it lives unchanged.
    ReferenceParts parts;
    if (constant != in.end()) parts.constant = &*constant;
    if (link != in.end()) parts.link = &*link;
    return parts;
}

engine::Json& WriteReferencePart(engine::Json& out, std::string_view key) {
    // Drops whatever `out` held, so the returned member is its only key.
    out = engine::Json::object();
    return out[std::string(key)];
}

}  // namespace Quillfen::References
