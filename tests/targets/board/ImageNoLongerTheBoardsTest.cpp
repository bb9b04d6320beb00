// A board's flash image changed by a process that takes no lock while the
// board is in use: another file put at its name, the name removed, the file
// cut short or grown. Every flash request, by either route, looks first; from
// the one after the change on, the flash is gone as on a failure of the host:
// no request reaches a file, the reason names the image once, and HostFailed
// tells the program's exit code.
#include <gtest/gtest.h>

#include <functional>

#include "HostTestSupport.h"
#include "support/BoardTestSupport.h"
#include "system/platform/TargetMapping.h"
#include "system/protocol/IoControlCodes.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/BoardPlatform.h"

namespace splash::board {
namespace {

using namespace testing;

const std::vector<std::uint8_t> kProgrammedInfo = {0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF};

// Each kind of request, on one route: true when it was served.
class RouteRequests {
public:
    RouteRequests(BoardPlatform& platform, bool driver) : platform_(platform), driver_(driver) {
        if (driver_) {
            device_ = platform_.CreateFileW(u"DSK1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                            NULL_HANDLE);
        }
    }
    ~RouteRequests() {
        if (driver_) platform_.CloseHandle(device_);
    }
    RouteRequests(const RouteRequests&) = delete;
    RouteRequests& operator=(const RouteRequests&) = delete;

    bool Erase(std::uint32_t block) {
        if (driver_) return Driver(IOCTL_NAND_ERASE_BLOCK, &block, sizeof block, nullptr, 0);
        return Kernel({FLASH_OP_ERASE_BLOCK, block * kSectorsPerBlock, 0, 0, 0});
    }
    bool Write(std::uint32_t block, std::uint8_t value) {
        const std::vector<std::uint8_t> data(kSectorBytes, value);
        const TargetMapping dataAt(platform_, data.data(), data.size());
        const TargetMapping infoAt(platform_, kProgrammedInfo.data(), kProgrammedInfo.size());
        FlashRequest request{FLASH_OP_WRITE_SECTOR, block * kSectorsPerBlock, 1, dataAt.address(), infoAt.address()};
        if (driver_) return Driver(IOCTL_NAND_WRITE_SECTOR, &request, sizeof request, nullptr, 0);
        return Kernel(request);
    }
    bool Status(std::uint32_t block) {
        std::uint32_t status = 0;
        if (driver_) return Driver(IOCTL_NAND_GET_BLOCK_STATUS, &block, sizeof block, &status, sizeof status);
        const TargetMapping statusAt(platform_, &status, sizeof status);
        return Kernel({FLASH_OP_GET_BLOCK_STATUS, block * kSectorsPerBlock, 0, statusAt.address(), 0});
    }

private:
    bool Kernel(FlashRequest request) {
        return platform_.KernelIoControl(IOCTL_HAL_NAND_REQUEST, &request, sizeof request, nullptr, 0, nullptr) !=
               FALSE;
    }
    bool Driver(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize) {
        return platform_.DeviceIoControl(device_, code, in, inSize, out, outSize, nullptr, nullptr) != FALSE;
    }

    BoardPlatform& platform_;
    bool driver_;
    HANDLE device_ = INVALID_HANDLE_VALUE;
};

struct ImageChange {
    const char* name;
    // Done to the board's image by another process, `other` an image of the same size beside it.
    std::function<void(const std::filesystem::path& image, const std::filesystem::path& other)> make;
    // What the board tells, after "the flash image IMAGE".
    const char* told;
    // Whether Windows' own calls can do it while the board has the file open.
    bool onWindows = true;
};

constexpr const char* kNameKeptWhileOpen =
    "Windows keeps the name of an open file until it is closed: nothing can be put at it or remove it meanwhile "
    "(the end-to-end tests change it from Linux under the Windows program)";

const ImageChange kImageChanges[] = {
    {"Replaced", [](const auto& image, const auto& other) { std::filesystem::rename(other, image); },
     " was replaced by another file while the board was in use", false},
    {"Removed", [](const auto& image, const auto&) { std::filesystem::remove(image); },
     " was removed while the board was in use", false},
    {"CutShort", [](const auto& image, const auto&) { std::filesystem::resize_file(image, kSmallImageBytes / 2); },
     " was cut to 8448 bytes while the board was in use; the board's flash needs 16896"},
    {"Grown", [](const auto& image, const auto&) { std::filesystem::resize_file(image, kSmallImageBytes + 1); },
     " grew to 16897 bytes while the board was in use; the board's flash needs 16896"},
};

struct ChangeOnRoute {
    ImageChange change;
    bool driver;
};

void PrintTo(const ChangeOnRoute& c, std::ostream* out) {
    *out << c.change.name << (c.driver ? " (driver)" : " (kernel)");
}

// A board whose image has a second name, and a file of the image's size beside it.
class BoardImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        BoardConfig config;
        config.flash = SmallGeometry();
        CreateBoard(board_, config, false);
        // The board's own file stays reachable by a second name, to be read after its first is gone.
        std::filesystem::create_hard_link(image_, kept_);
        std::filesystem::copy_file(image_, other_);
    }

    TempDir dir_;
    std::filesystem::path board_ = dir_ / "board";
    std::filesystem::path image_ = board_ / "nand.img";
    std::filesystem::path kept_ = dir_ / "kept.img";
    std::filesystem::path other_ = dir_ / "other.img";
    ScopedEnv wait_{"SPLASH_BOARD_WAIT", "0"};
};

class ImageNoLongerTheBoards : public BoardImageTest, public ::testing::WithParamInterface<ChangeOnRoute> {};

TEST_P(ImageNoLongerTheBoards, EndsTheFlashAtTheNextRequestAndSaysSoOnce) {
    if (!GetParam().change.onWindows) {
        SPLASH_SKIP_ON_WINDOWS(kNameKeptWhileOpen);
    }
    std::vector<std::string> notices;
    const auto platform = BoardPlatform::Open(board_, [&notices](const std::string& line) { notices.push_back(line); });
    RouteRequests requests(*platform, GetParam().driver);
    ASSERT_TRUE(requests.Erase(1));
    ASSERT_TRUE(requests.Write(1, 0x11));
    EXPECT_FALSE(platform->HostFailed());

    GetParam().change.make(image_, other_);
    const std::vector<std::uint8_t> board = ReadAll(kept_);
    const bool named = std::filesystem::exists(image_);
    const std::vector<std::uint8_t> atName = named ? ReadAll(image_) : std::vector<std::uint8_t>();

    EXPECT_FALSE(requests.Erase(2));
    EXPECT_TRUE(platform->HostFailed());
    EXPECT_FALSE(requests.Write(2, 0x22));
    EXPECT_FALSE(requests.Status(1));
    EXPECT_EQ(notices, std::vector<std::string>{"the flash image " + os::PathText(image_) + GetParam().change.told});
    EXPECT_TRUE(ReadAll(kept_) == board) << "the board's file was written after it stopped being the board's";
    if (named) {
        EXPECT_TRUE(ReadAll(image_) == atName) << "the file now at the image's name was written";
    }
}

std::vector<ChangeOnRoute> ChangesOnRoutes() {
    std::vector<ChangeOnRoute> cases;
    for (const ImageChange& change : kImageChanges) {
        for (const bool driver : {false, true}) cases.push_back({change, driver});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Changes, ImageNoLongerTheBoards, ::testing::ValuesIn(ChangesOnRoutes()),
                         [](const ::testing::TestParamInfo<ChangeOnRoute>& info) {
                             return std::string(info.param.change.name) + (info.param.driver ? "Driver" : "Kernel");
                         });

// Nothing changed: every request looks, and every one is served as ever.
TEST_F(BoardImageTest, AnImageLeftAloneIsServedOnEveryRequest) {
    std::vector<std::string> notices;
    const auto platform = BoardPlatform::Open(board_, [&notices](const std::string& line) { notices.push_back(line); });
    for (const bool driver : {false, true}) {
        RouteRequests requests(*platform, driver);
        for (std::uint32_t block = 0; block < kBlocks; ++block) {
            EXPECT_TRUE(requests.Status(block));
            EXPECT_TRUE(requests.Erase(block));
            EXPECT_TRUE(requests.Write(block, static_cast<std::uint8_t>(block)));
        }
    }
    EXPECT_FALSE(platform->HostFailed());
    EXPECT_EQ(notices, std::vector<std::string>());
    EXPECT_EQ(ReadBytes(image_, RawOffset(7, 0), 2), (std::vector<std::uint8_t>{7, 7}));
}

}  // namespace
}  // namespace splash::board
