// One line more for a person, where the system's own messages leave them
// guessing: how to quote a path, that a word is no option, why a picture did
// not open, that a picture is not an 8-bit BMP. The system's messages stay as
// they are; these go beside them (stderr, or the dialog's log window).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace splash::board {
class UsbDisk;
}

namespace splash::cli {

// After a headless run on the program's arguments, in which the system said
// `said` (its messages, UTF-8): the hint, "splash-update: ..." without a line
// end, or none. Control characters in the names it shows are escaped
// (text::Escaped), so that it is one line that sends a terminal no escapes.
std::optional<std::string> HeadlessHint(const std::vector<std::string>& args, std::string_view said,
                                        const board::UsbDisk& disk);

// After a run on `path` (the path as the system got it) in which the system
// said `said` (UTF-8): where a path the system refused by its beginning
// leads ("..., a path on this computer; ...: copy it there and run ..."), why
// the picture did not open and the closest names on the disk, or that the
// picture it wrote is no 8-bit BMP; none otherwise. The
// words for both modes, without the program's mark and escaped as the hint
// is: "\usbdisk\x.bmp did not open: ...", "warning: \usbdisk\x.bmp is not an 8-bit BMP: ...".
std::optional<std::string> UpdateNote(std::u16string_view path, std::string_view said, const board::UsbDisk& disk);

// That the picture of a run on `path` in which the system said `said` is no
// 8-bit BMP ("\usbdisk\x.bmp is not an 8-bit BMP: ..."), or has bytes the
// boot loader does not show after it ("\usbdisk\x.bmp: 12 bytes after the
// picture are stored but not shown"), or none; escaped as the hint is.
std::optional<std::string> PictureWarning(std::u16string_view path, std::string_view said,
                                          const board::UsbDisk& disk);

}  // namespace splash::cli
