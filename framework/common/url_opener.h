#pragma once

#include <string>

#include "engine/core/component.h"

namespace Quillfen::CommonTools::Utils {

// Opens an address with the system's default handler, from an authored event (a "rate us" or a
// privacy-policy button). Only web and mail addresses are opened; anything else is refused with
// a line in the log.
class UrlOpener : public engine::Component {
public:
    std::string url;  // authored

    void OpenUrl();
};

}  // namespace Quillfen::CommonTools::Utils
