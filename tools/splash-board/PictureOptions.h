// The values of the options that describe a picture: its size (--size WxH
// of sample and picture) and a colour (--background of picture).
#pragma once

#include <string>

#include "PicturePixels.h"

namespace splash::tool {

// "800x480" (or "800X480"): sides of 1 to kMaxSampleSide. Throws UsageError
// naming --size otherwise.
PictureSize ParsePictureSize(const std::string& text);

// "#rrggbb" (hexadecimal digits of either case) or one of the names of
// kColourNames. Throws UsageError naming `option` otherwise.
Rgb ParseColour(const std::string& text, const std::string& option);

// The colours known by name, as the help lists them.
inline constexpr const char* kColourNames = "black, white, grey (or gray)";

}  // namespace splash::tool
