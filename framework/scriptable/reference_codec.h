#pragma once

// The content form of every constant-or-link record (variable references and runtime set
// references): {"constant": <value>} in constant mode, {"<link key>": "asset:path"} otherwise,
// where the link may be null (a missing variable or set). Exactly one of the two keys.

#include <string>

#include "engine/content/codec.h"

namespace Quillfen::References {

template <class R>
struct ReferenceCodec {
    static inline const std::string kConstantKey = "constant";

    static void Read(R& ref, const engine::Json& in, engine::ContentReader& reader) {
        if (!in.is_object()) {
            reader.Fail("expected " + Form() + ", got " + std::string(engine::JsonKind(in)));
        }
        RejectUnknownKeys(in, reader);
        const auto constant = in.find(kConstantKey);
        const auto link = in.find(std::string(R::kLinkKey));
        if (constant != in.end() && link != in.end()) {
            reader.Fail("a reference takes either \"constant\" or \"" + std::string(R::kLinkKey) +
                        "\", not both");
        }
        if (constant == in.end() && link == in.end()) reader.Fail("expected " + Form());

        // Fields the content does not mention keep their values, as for any authored record.
        R read = ref;
        read.useConstant = constant != in.end();
        if (read.useConstant) {
            auto scope = reader.At(kConstantKey);
            engine::Codec<decltype(read.Constant)>::Read(read.Constant, *constant, reader);
        } else {
            auto scope = reader.At(R::kLinkKey);
            engine::Codec<decltype(read.Reference)>::Read(read.Reference, *link, reader);
        }
        ref = std::move(read);
    }

    static void Write(const R& ref, engine::Json& out, engine::ContentWriter& writer) {
        out = engine::Json::object();
        if (ref.useConstant) {
            engine::Codec<decltype(ref.Constant)>::Write(ref.Constant, out[kConstantKey], writer);
        } else {
            engine::Codec<decltype(ref.Reference)>::Write(ref.Reference,
                                                          out[std::string(R::kLinkKey)], writer);
        }
    }

private:
    static std::string Form() {
        return "{\"constant\": value} or {\"" + std::string(R::kLinkKey) + "\": \"asset:path\"}";
    }

    static void RejectUnknownKeys(const engine::Json& in, engine::ContentReader& reader) {
        for (auto it = in.begin(); it != in.end(); ++it) {
            if (it.key() == kConstantKey || it.key() == R::kLinkKey) continue;
            auto scope = reader.At(it.key());
            reader.Fail("unknown field '" + it.key() + "' of a reference: expected " + Form());
        }
    }
};

}  // namespace Quillfen::References
