// The splash update: the reserved-region scan, the writer and the whole run.
#pragma once

#include <cstdint>

#include "system/flash/UpdateContext.h"

namespace splash {

// The first 128 MiB of the flash, outside every file system.
inline constexpr std::uint32_t RESERVED_REGION_BYTES = 0x8000000;
// Where the picture begins, as a logical offset within the reserved region.
inline constexpr std::uint32_t SPLASH_OFFSET_BYTES = 0x200000;
// The platform's longest path, terminator included.
inline constexpr std::uint32_t MAX_PATH = 260;
// "\usbdisk\" followed by at least one character and ".bmp".
inline constexpr std::uint32_t MIN_PICTURE_PATH_CHARS = 14;

// Sets up the NandContext: geometry, block buffer, prepared sector
// information and the status of every reserved block. Non-zero on success.
int Nand_Init(UpdateContext& ctx);

// Writes the file at `path` into the splash area. 1 when the whole file was written.
int Nand_UpdateSplash(UpdateContext& ctx, const char16_t* path);

// One complete update for `path`, which it lower-cases in place: the only way
// into the splash update, for the Update button and for headless mode alike,
// run on the dialog that is its context. Non-zero on success. The NandContext
// is empty again when it returns.
BOOL RunSplashUpdate(UpdateContext& ctx, char16_t* path);

// Frees the buffers and tables of Nand_Init, each pointer nulled.
void ReleaseNandBuffers(UpdateContext& ctx);

}  // namespace splash
