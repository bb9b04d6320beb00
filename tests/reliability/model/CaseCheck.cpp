/*
 * Takes a board case from an empty directory to a verdict. CheckCase lays the board down,
 * snapshots the image block by block, plans the update in the layout model, puts the picture in
 * the USB directory and runs the real update. It then compares exit code, console, waits and image
 * with the plan, and after a success also reads the picture back as the boot loader would. The
 * snapshot must come before the run, because the expected bytes are the old ones with the plan's
 * steps applied. The comparing helpers return an empty string on agreement, so a gtest comparison
 * with "" prints the difference itself.
 */
#include "CaseCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>

#include "BootLoaderReader.h"
#include "InProcessUpdate.h"
#include "RawImageFile.h"
#include "targets/board/BoardLocation.h"

namespace splash::reliability {

namespace {

// The spare area of every sector of a written block: its SectorInfo marks
// the block reserved and read-only with no bad mark, and the rest stays erased.
std::vector<std::uint8_t> WrittenSpare(std::uint32_t spareBytes) {
    std::vector<std::uint8_t> spare(spareBytes, 0xFF);
    // The index is not checked, so spareBytes must be at least 5. 0xFC clears bits 0 and 1 and
    // leaves the other six as erased.
    spare[4] = 0xFC;
    return spare;
}

std::string Hex2(std::uint8_t value) {
    static const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[value >> 4] + digits[value & 15];
}

// Empty when the blocks agree; otherwise where the first byte differs.
std::string FirstDifference(const testing::TestGeometry& g, std::uint32_t block,
                            const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& actual) {
    if (expected == actual) return "";
    if (expected.size() != actual.size()) return "block " + std::to_string(block) + " has the wrong size";
    // The sizes are equal and the contents are not, so mismatch stops before the end and `at` is a
    // valid index into both blocks.
    const auto at = static_cast<std::size_t>(
        std::mismatch(expected.begin(), expected.end(), actual.begin()).first - expected.begin());
    // Adds 1 for each position whose bytes differ, so one flipped byte can be told from a block
    // that is wrong throughout.
    const std::size_t differing = static_cast<std::size_t>(std::inner_product(
        expected.begin(), expected.end(), actual.begin(), std::size_t{0}, std::plus<>(),
        [](std::uint8_t a, std::uint8_t b) { return std::size_t{a != b}; }));
    // With 2048 data bytes and raw sectors of 2112, offset 4200 is sector 1, 2088 bytes in,
    // reported as spare byte 40.
    const std::size_t sector = at / g.rawSectorBytes();
    const std::size_t within = at % g.rawSectorBytes();
    std::ostringstream text;
    text << "block " << block << " sector " << sector
         << (within < g.sectorBytes ? " data byte " : " spare byte ")
         << (within < g.sectorBytes ? within : within - g.sectorBytes) << ": expected " << Hex2(expected[at])
         << ", found " << Hex2(actual[at]) << " (" << differing << " bytes of the block differ)";
    return text.str();
}

// Compares the console with the expected text, the driver handle's hex
// digits standing as a placeholder. Empty when they agree.
std::string ConsoleDifference(const std::string& expected, const std::string& actual) {
    std::size_t e = 0, a = 0;
    while (e < expected.size() && a < actual.size()) {
        if (expected[e] == kHandlePlaceholder) {
            // The placeholder stands for one or more lower-case hex digits and takes as many as
            // follow, so the expected text after it must not begin with such a digit.
            const std::size_t digits = actual.find_first_not_of("0123456789abcdef", a);
            if (digits == a) break;
            a = digits == std::string::npos ? actual.size() : digits;
            ++e;
            continue;
        }
        if (expected[e] != actual[a]) break;
        ++e;
        ++a;
    }
    // Both texts must be used up: a missing tail or extra output at the end is a difference too.
    if (e == expected.size() && a == actual.size()) return "";
    const auto around = [](const std::string& text, std::size_t at) {
        const std::size_t from = at > 160 ? at - 160 : 0;
        return text.substr(from, at - from) + "<<HERE>>" + text.substr(at, 160);
    };
    return "the console differs at byte " + std::to_string(a) + "\n  expected: ..." + around(expected, e) +
           "\n  actual:   ..." + around(actual, a);
}

// The shouting form upper-cases the whole path, so "splash-7.bmp" becomes \USBDISK\SPLASH-7.BMP.
// The expected console holds the lower-case path for both forms.
std::u16string CommandLineFor(const std::string& name, bool shouting) {
    std::u16string line = shouting ? u"\\USBDISK\\" : u"\\UsbDisk\\";
    for (char c : name) line += static_cast<char16_t>(shouting && c >= 'a' && c <= 'z' ? c - 32 : c);
    return line;
}

// What the boot loader finds in one picture block beyond the picture's own
// bytes: the 0xFF fill after the last piece and the written spare areas.
std::string PictureBlockLayout(const testing::TestGeometry& g, std::uint32_t block,
                               const std::vector<std::uint8_t>& raw, std::uint64_t pictureBytes) {
    const std::vector<std::uint8_t> spare = WrittenSpare(g.spareBytes);
    for (std::uint32_t sector = 0; sector < g.sectorsPerBlock; ++sector) {
        const auto first = raw.begin() + static_cast<std::ptrdiff_t>(SectorSpareOffset(g, sector));
        if (!std::equal(spare.begin(), spare.end(), first)) {
            return "block " + std::to_string(block) + " sector " + std::to_string(sector) +
                   " does not carry the written spare area";
        }
    }
    const std::vector<std::uint8_t> data = DataOf(g, raw);
    // pictureBytes counts from this block to the picture's end and may exceed the block; the
    // minimum then leaves no fill to check. With 131072 data bytes in a block, a picture of 200000
    // bytes has its fill start at byte 68928 of the second block.
    const auto fill = data.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(pictureBytes, data.size()));
    if (!std::all_of(fill, data.end(), [](std::uint8_t b) { return b == 0xFF; })) {
        return "block " + std::to_string(block) + " is not filled with 0xFF after the picture";
    }
    return "";
}

// The block lists are compared before the contents, so a wrong mapping is reported as such and not
// as a garbled picture. A failed ASSERT leaves only this function.
void CheckBootLoaderReading(const BoardCase& boardCase, const std::filesystem::path& image,
                            const std::vector<std::uint8_t>& picture, CaseReport& report) {
    const testing::TestGeometry g = boardCase.Geometry();
    const testing::BootLoaderReading reading = testing::ReadSplashAsBootLoader(image, g, picture.size());
    const std::vector<std::uint32_t> predicted = BootLoaderBlocks(boardCase, report.plan);
    ASSERT_EQ(reading.blocks, predicted) << "the boot loader's blocks, by the image and by the model";
    // Every block the writer stepped over carries a mark the boot loader sees,
    // so a success means the boot loader reads exactly the blocks written.
    ASSERT_EQ(predicted, report.plan.pieceBlocks) << "the boot loader reads other blocks than the writer filled";
    report.bootLoaderRead = true;
    ASSERT_TRUE(reading.picture == picture) << "the boot loader reads something other than the picture";
    const RawImageFile file(image, g, false);
    for (std::size_t piece = 0; piece < reading.blocks.size(); ++piece) {
        // This cannot wrap below zero: the blocks match the plan's pieces by now, and each piece
        // begins before the picture's end. The 64-bit factor keeps the product from overflowing.
        const std::uint64_t inBlock = picture.size() - piece * std::uint64_t{g.dataBlockBytes()};
        ASSERT_EQ(PictureBlockLayout(g, reading.blocks[piece], file.ReadBlock(reading.blocks[piece]), inBlock), "");
    }
}

}  // namespace

void CheckCase(const BoardCase& boardCase, const std::filesystem::path& dir, CaseReport& report) {
    SCOPED_TRACE(boardCase.Describe());
    const testing::TestGeometry g = boardCase.Geometry();
    LayDownBoard(boardCase, dir);
    const std::filesystem::path image = dir / board::kImageFileName;

    std::vector<std::vector<std::uint8_t>> before(g.blocks);
    std::uint64_t imageBytes = 0;
    {
        // The inner scope destroys this reader before the update works on the image.
        const RawImageFile file(image, g, false);
        imageBytes = file.SizeBytes();
        for (std::uint32_t block = 0; block < g.blocks; ++block) before[block] = file.ReadBlock(block);
    }

    // The room does not depend on the size: one plan to learn it, one for the picture.
    const std::uint64_t size = PictureSize(boardCase, PlanUpdate(boardCase, 0).room);
    // Size 0 was enough for the first plan because PlanUpdate works out the room before it looks
    // at the size.
    report.plan = PlanUpdate(boardCase, size);
    report.flashCoversRegion = g.blocks >= report.plan.reservedBlocks;
    const Plan& plan = report.plan;
    const std::vector<std::uint8_t> picture = PictureBytes(boardCase, size);
    const std::string name = "splash-" + std::to_string(boardCase.contentSeed % 1000) + ".bmp";
    {
        // The file's name is spelt differently from both the command line and the console: seed
        // 4007 gives the file Splash-7.bmp, the argument SPLASH-7.BMP and the console name
        // splash-7.bmp. Leaving the block closes the stream, so the picture is flushed before the
        // update reads it.
        std::ofstream out(board::UsbDiskDirectory(dir, boardCase.config) / ("Splash-" + name.substr(7)),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    }

    const UpdateRun run = RunUpdateInProcess(dir, CommandLineFor(name, boardCase.contentSeed & 1));

    // EXPECT lets the following comparisons run as well, so a wrong exit code is shown together
    // with the console that explains it.
    EXPECT_EQ(run.exitCode, plan.Succeeds() ? 0 : 1) << "model: " << OutcomeName(plan.outcome);
    EXPECT_EQ(ConsoleDifference(ExpectedConsole(boardCase, plan, "\\usbdisk\\" + name), run.console), "");
    // A success waits once, for 100; a refused or failed run must not wait at all.
    EXPECT_EQ(run.sleeps, plan.Succeeds() ? std::vector<DWORD>{100} : std::vector<DWORD>{});
    EXPECT_EQ(run.openHandles, 0u);
    EXPECT_EQ(run.openKeys, 0u);
    EXPECT_EQ(run.liveMappings, 0u);

    const RawImageFile file(image, g, false);
    ASSERT_EQ(file.SizeBytes(), imageBytes);
    for (std::uint32_t block = 0; block < g.blocks; ++block) {
        // The loop covers the whole flash, so a stray write to a block outside the plan shows up
        // as a change from the snapshot. Each snapshot is used once, which is why it may be moved
        // from.
        std::vector<std::uint8_t> expected =
            Touched(plan, block) ? ExpectedBlock(boardCase, plan, block, before[block], picture) : std::move(before[block]);
        ASSERT_EQ(FirstDifference(g, block, expected, file.ReadBlock(block)), "");
    }
    if (plan.Succeeds()) CheckBootLoaderReading(boardCase, image, picture, report);
}

}  // namespace splash::reliability
