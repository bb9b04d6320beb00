// Why a picture on the USB disk did not open, and which files there the
// person may have meant: what the system's kPictureOpenFailed leaves out.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "targets/board/UsbDisk.h"

namespace splash::cli {

// Why `devicePath` ("\usbdisk\..." in any case) does not open on the disk in
// `diskDirectory`, walking it as the disk does (each name matched without
// regard to case, no link followed): "no such file", "pics is not a folder",
// "logo.bmp is a folder, not a file", "... cannot be read: Permission denied", ...
// Where the file opens now, the reason the host gave when the update's open
// failed (`refused`, UsbDisk::lastRefusal), unless it was that nothing was there.
std::string WhyNotOpened(std::u16string_view devicePath, const std::filesystem::path& diskDirectory,
                         const std::optional<board::UsbDiskRefusal>& refused = std::nullopt);

// The regular files on the disk, as "\usbdisk\" and their names as stored
// joined by backslashes, in the order found; links are not followed, and the
// search stops four folders deep or after ten thousand entries. None when the
// disk's directory cannot be listed.
std::optional<std::vector<std::string>> FilesOnDisk(const std::filesystem::path& diskDirectory);

// Those of them whose paths come closest to `devicePath`, nearest first, at most `count`.
std::optional<std::vector<std::string>> ClosestFiles(std::u16string_view devicePath,
                                                     const std::filesystem::path& diskDirectory, std::size_t count);

}  // namespace splash::cli
