// A user's whole way from a photo to the screen: splash-board picture makes
// the board's BMP, splash-update writes it without a warning, and
// splash-board show gives the screen at power-on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "harness/ProgramRunner.h"
#include "harness/TestBoard.h"

namespace splash::testing {
namespace {

// Appends the low size bytes of value, lowest first: 54 in 4 bytes becomes 36 00 00 00 in hex. A
// size above 4 would shift past the value's 32 bits.
void PutLe(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads four bytes, highest first: 00 00 03 20 in hex gives 800. The caller makes sure that at + 3
// is inside the vector.
std::uint32_t Be32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

// A photo-like 24-bit BMP of thousands of colours: gradients with a ripple.
std::vector<std::uint8_t> PhotoBmp(std::uint32_t width, std::uint32_t height) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 2 needs 6 bytes and takes 8, while
    // 1000 needs 3000 and takes no padding.
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bmp = {'B', 'M'};
    // The pixels follow a 14-byte file header and a 40-byte info header, hence 54; at 1000x700 the
    // whole file is 2100054 bytes.
    PutLe(bmp, 54 + stride * height, 4);
    PutLe(bmp, 0, 4);
    PutLe(bmp, 54, 4);
    PutLe(bmp, 40, 4);
    PutLe(bmp, width, 4);
    // A positive height means the rows are stored bottom-up, so row 0 below is the picture's
    // lowest line.
    PutLe(bmp, height, 4);
    PutLe(bmp, 1, 2);
    PutLe(bmp, 24, 2);
    // Zero in the first of these fields, the compression, means plain uncompressed pixels.
    for (int field = 0; field < 6; ++field) PutLe(bmp, 0, 4);
    for (std::uint32_t row = 0; row < height; ++row) {
        std::vector<std::uint8_t> line(stride, 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            const double ripple = 24 * std::sin(x * 0.07) * std::cos(row * 0.05);
            // The ripple can carry green and red outside a byte's range, for instance below 0 in
            // row 0, and converting such a double to a byte is undefined without the clamp.
            const auto channel = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); };
            line[x * 3] = channel(128 + 120 * std::sin((x + row) * 0.01));         // blue
            line[x * 3 + 1] = channel(255.0 * row / height + ripple);             // green
            line[x * 3 + 2] = channel(255.0 * x / width - ripple);                // red
        }
        bmp.insert(bmp.end(), line.begin(), line.end());
    }
    return bmp;
}

TEST(PictureToScreen, APhotoFittedTo800x480IsWrittenWithoutAWarningAndShownAtItsSize) {
    TestBoard board;
    board.PutFile("photo.bmp", PhotoBmp(1000, 700));
    const std::string photo = (board.usbdisk() / "photo.bmp").string();
    const std::string logo = (board.usbdisk() / "logo.bmp").string();

    const ProgramResult made = RunProgram(SplashBoardProgram(), {"picture", photo, logo, "--size", "800x480"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // The size is 54 bytes of headers, 256 palette entries of 4 bytes and 800 * 480 pixels of one
    // byte: 54 + 1024 + 384000 = 385078. The height limits the fit: 1000 * 480 / 700 is about
    // 685.7, rounded to 686.
    EXPECT_EQ(made.out, "wrote " + logo + ": 800x480, 8 bits a pixel, 256 colours, 385078 bytes "
                                          "(1000x700 fitted as 686x480, the rest black)\n");
    EXPECT_EQ(made.err, "");

    const ProgramResult update = Update(board, {"\\usbdisk\\logo.bmp"});
    EXPECT_EQ(update.exitCode, 0) << update.out << update.err;
    EXPECT_EQ(update.err, "") << "no warning for the picture";
    // One mark stands for each block written, three here, the same three that show names below as
    // 16 to 18.
    EXPECT_NE(update.out.find("Nand_UpdateSplash: size of \\usbdisk\\logo.bmp = 385078 bytes\n"
                              "update->###\n"
                              "Update is done, reset the system please.\n"),
              std::string::npos)
        << update.out;

    const ProgramResult verify = RunProgram(SplashBoardProgram(), {"--board", board.dir().string(), "verify", logo});
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;

    const std::string screen = (board.usbdisk() / "screen.png").string();
    const ProgramResult shown = RunProgram(SplashBoardProgram(), {"--board", board.dir().string(), "show", screen});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, "wrote " + screen +
                             ": 800x480 pixels, the splash as the boot loader reads it from 3 blocks (16 to 18)\n");
    std::ifstream file(screen, std::ios::binary);
    const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The checks below index up to byte 25, so a shorter file must stop the test here.
    ASSERT_GE(png.size(), 26u);
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    // IHDR: the width, the height, 8 bits a channel, red-green-blue.
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    // The signature takes 8 bytes, then the chunk's length and type 4 each, so the width starts at
    // 16 and the height at 20.
    EXPECT_EQ(Be32(png, 16), 800u);
    EXPECT_EQ(Be32(png, 20), 480u);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 2);
}

}  // namespace
}  // namespace splash::testing
