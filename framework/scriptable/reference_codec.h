#pragma once

// The content form of every constant-or-link record (variable references and runtime set
// references): {"constant": <value>} in constant mode, {"<link key>": "asset:path"} otherwise,
// where the link may be null (a missing variable or set). Exactly one of the two keys.

#include <string>
#include <string_view>

#include "engine/content/codec.h"

namespace Quillfen::References {

// The parts of a reference as authored: exactly one of them is set.
struct ReferenceParts {
    const engine::Json* constant = nullptr;
    const engine::Json* link = nullptr;
};

// Finds the parts of a reference whose link goes under `linkKey`, failing on anything but an
// object with exactly one of them. Out of line, as every file that holds a reference sees this.
ReferenceParts ReadReferenceParts(const engine::Json& in, std::string_view linkKey,
                                  engine::ContentReader& reader);
// Makes `out` an object and returns its member `key`, to be written in place.
engine::Json& WriteReferencePart(engine::Json& out, std::string_view key);

template <class R>
struct ReferenceCodec {
    static inline const std::string kConstantKey = "constant";

    static void Read(R& ref, const engine::Json& in, engine::ContentReader& reader) {
        const ReferenceParts parts = ReadReferenceParts(in, R::kLinkKey, reader);

        // Fields the content does not mention keep their values, as for any authored record.
        R read = ref;
        read.useConstant = parts.constant != nullptr;
        if (read.useConstant) {
            auto scope = reader.At(kConstantKey);
            engine::Codec<decltype(read.Constant)>::Read(read.Constant, *parts.constant, reader);
        } else {
            auto scope = reader.At(R::kLinkKey);
            engine::Codec<decltype(read.Reference)>::Read(read.Reference, *parts.link, reader);
        }
        ref = std::move(read);
    }

    static void Write(const R& ref, engine::Json& out, engine::ContentWriter& writer) {
        if (ref.useConstant) {
            engine::Codec<decltype(ref.Constant)>::Write(
                ref.Constant, WriteReferencePart(out, kConstantKey), writer);
        } else {
            engine::Codec<decltype(ref.Reference)>::Write(
                ref.Reference, WriteReferencePart(out, R::kLinkKey), writer);
        }
    }
};

}  // namespace Quillfen::References
