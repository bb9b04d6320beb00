// The system's context as the program builds it, over a FakePlatform: an
// interactive SplashUpdateDialog on a WindowlessDialogWindow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "system/app/SplashUpdateDialog.h"
#include "system/app/WindowlessDialogWindow.h"

namespace splash::testing {

// A geometry of `blockBytes` per block, cut into sectors of `sectorBytes`.
FlashInfo Geometry(std::uint32_t blockBytes, std::uint32_t blocks = 2048,
                   std::uint16_t sectorBytes = 2048);

// Bytes that differ from position to position and from seed to seed, so that
// a piece written to the wrong place or twice shows.
std::vector<std::uint8_t> Pattern(std::size_t bytes, std::uint8_t seed = 1);

// Pattern behind the two header fields the boot loader reads: "BM" and, from
// 6 bytes on, the file's own length. What the writer takes for a picture.
std::vector<std::uint8_t> PicturePattern(std::size_t bytes, std::uint8_t seed = 1);

// The dialog started in interactive mode, its log window emptied and the calls
// of its start-up forgotten; after each test, the platform must not have been
// misused.
class EngineFixture : public ::testing::Test {
protected:
    FakePlatform platform;
    WindowlessDialogWindow window;
    SplashUpdateDialog dialog{platform, window};

    void SetUp() override;
    void TearDown() override;

    // The log window's text.
    std::string Log() { return Utf8(window.log().text()); }
    void ClearLog() { window.log().SetWindowTextW(u""); }
    NandContext& nand() { return dialog.Nand(); }

    // Every pointer null, no driver, not initialised, nothing allocated,
    // mapped or open on the platform.
    void ExpectContextEmpty();

    // Runs the update on a copy of `path`; the copy, as the run left it, is
    // kept in `runPath`.
    BOOL Run(std::u16string_view path);
    std::u16string runPath;
};

}  // namespace splash::testing
