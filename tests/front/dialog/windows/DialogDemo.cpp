// The Windows dialog on the tests' scripted platform, for a person to try and
// for its screenshot:
//   dialog_windows_demo.exe DIR
// DIR is the USB disk as Browse shows it; a sample 8-bit picture, logo.bmp,
// is put there when it holds none. Every .bmp in DIR can be written to the
// scripted flash as \usbdisk\NAME. Answers the dialog's exit code, or 2.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "front/dialog/windows/WindowsDialog.h"

namespace {

namespace fs = std::filesystem;

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 160 x 120 picture, 8 bits a pixel: a sky over a hill, in 256 greys and blues.
std::vector<std::uint8_t> SamplePicture() {
    constexpr std::uint32_t width = 160, height = 120, palette = 256 * 4;
    constexpr std::uint32_t pixels = width * height, offset = 14 + 40 + palette;
    std::vector<std::uint8_t> bmp{'B', 'M'};
    PutLittleEndian(bmp, offset + pixels, 4);
    PutLittleEndian(bmp, 0, 4);
    PutLittleEndian(bmp, offset, 4);
    for (std::uint32_t field : {40u, width, height}) PutLittleEndian(bmp, field, 4);
    PutLittleEndian(bmp, 1, 2);
    PutLittleEndian(bmp, 8, 2);
    for (std::uint32_t field : {0u, pixels, 2835u, 2835u, 256u, 0u}) PutLittleEndian(bmp, field, 4);
    for (std::uint32_t i = 0; i < 256; ++i) {
        bmp.insert(bmp.end(), {static_cast<std::uint8_t>(128 + i / 2), static_cast<std::uint8_t>(i),
                               static_cast<std::uint8_t>(i / 2), 0});
    }
    for (std::uint32_t row = 0; row < height; ++row) {  // bottom row first
        for (std::uint32_t column = 0; column < width; ++column) {
            const int dx = static_cast<int>(column) - 80;
            const bool hill = static_cast<int>(row) < 40 - dx * dx / 200;
            bmp.push_back(static_cast<std::uint8_t>(hill ? 60 : 255 - row));
        }
    }
    return bmp;
}

fs::path FromUtf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::u16string Lower(std::u16string text) {
    for (char16_t& unit : text) {
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_windows_demo.exe DIR\n");
        return 2;
    }
    const fs::path disk = fs::absolute(FromUtf8(argv[1]));
    fs::create_directories(disk);
    if (!fs::exists(disk / "logo.bmp")) {
        const std::vector<std::uint8_t> picture = SamplePicture();
        std::ofstream(disk / "logo.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    }

    splash::testing::FakePlatform board;
    for (const fs::directory_entry& entry : fs::directory_iterator(disk)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The run asks for the lower-cased path.
        board.PutFile(Lower(u"\\usbdisk\\" + entry.path().filename().u16string()), std::move(bytes));
    }

    const std::string diskDirectory = Utf8Of(disk);
    // A file in DIR is \USBDisk\ and its name there; any other keeps its own path.
    const splash::dialog::DevicePathTranslator toDevicePath = [&disk](const std::string& hostPath) {
        const fs::path chosen = FromUtf8(hostPath);
        if (Lower(chosen.parent_path().u16string()) == Lower(disk.u16string())) {
            return u"\\USBDisk\\" + chosen.filename().u16string();
        }
        return chosen.u16string();
    };
    splash::dialog::DialogRequest request{};
    request.platform = &board;
    request.argc = argc;
    request.argv = argv;
    request.usbDiskDir = diskDirectory.c_str();
    request.toDevicePath = &toDevicePath;
    request.exitCodeWithoutDisplay = 2;
    return splash::dialog::windows::WindowsDialog().run(request);
}
