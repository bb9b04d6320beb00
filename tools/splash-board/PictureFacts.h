// The splash picture as info, map and verify report it: where the boot
// loader finds it and what its header says of it, or why there is none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RawFlash.h"
#include "SplashReader.h"
#include "text/CountText.h"
#include "text/PictureHeader.h"

namespace splash::tool {

struct PictureFacts {
    std::optional<SplashLocation> location;  // none when the boot loader finds no picture
    std::string whyNone;                     // then why: "no picture: block 16 does not start with BM"
    bool erased = false;                     // then whether the splash area is erased
    text::BmpFacts header;                   // from the picture's first bytes, when there is one
};

PictureFacts FindPicture(const RawFlash& flash);

// "640x480 pixels, 8 bits a pixel"; a depth other than 8 is named as one the
// boot loader may not show, rows stored top down as such.
std::string HeaderText(const text::BmpFacts& header);

// "1 block", "4 blocks": a count and its noun, singular for one.
using text::CountText;

// The blocks of a picture, exactly, in order: "16, 17, 19, 20"; a run of
// three or more blocks one after another as its first and last, "19 to 1030".
std::string BlockRunsText(const std::vector<std::uint32_t>& blocks);

// The SHA-256 of the picture's bytes as the boot loader reads them, in
// lower-case hexadecimal, as sha256sum gives it for the same file.
std::string PictureSha256(const RawFlash& flash, const SplashLocation& splash);

}  // namespace splash::tool
