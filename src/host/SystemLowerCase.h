// The system lower-cases a picture's path A to Z only, as the platform's
// _wcslwr does in the C locale; the host's hints judge paths the same way.
#pragma once

#include <string>
#include <string_view>

namespace splash::host {

inline std::string LowerAsTheSystemDoes(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

}  // namespace splash::host
