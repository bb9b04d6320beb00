/*
 * Drives a whole BoardPlatform over a small board directory made afresh for each test, and checks
 * both the answers the calls give and what ends up on disk. A test edits board.json, nand.img,
 * usbdisk or registry.reg first, opens the board, makes the calls an updater would make, and
 * compares return value, last error and file contents. An open platform holds its locks until it
 * is destroyed, so the inner scopes are part of the tests: they decide when a second open may
 * succeed and when the registry gets its last save. Handle, key and mapping counts are checked
 * back to zero where a leak would otherwise pass unseen.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <set>

#include "FileSizeLimit.h"
#include "support/BoardTestSupport.h"
#include "system/platform/TargetMapping.h"
#include "system/protocol/IoControlCodes.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/BoardPlatform.h"

namespace splash::board {
namespace {

using namespace testing;

// The 16 bytes IOCTL_NAND_GET_INFO must return for a board made with SmallGeometry(). They are
// compared as a whole, so they belong to that geometry and have to be looked at again if it
// changes.
const std::array<std::uint8_t, 16> kSmallInfo = {2, 0, 0, 0, 8, 0, 0, 0, 0x00, 0x08, 0, 0, 4, 0, 0, 2};

// Gives each test its own board with the small geometry, and the means to open it, rewrite its
// settings or ask why it will not open. The members depend on their order: board_ is built from
// dir_, so dir_ has to be declared before it.
class BoardPlatformTest : public ::testing::Test {
protected:
    // The geometry goes into config_ before the board is made, and config_ is kept, so a test can
    // copy it, change one field and hand it to Rewrite().
    void SetUp() override {
        config_.flash = SmallGeometry();
        CreateBoard(board_, config_, false);
    }
    std::unique_ptr<BoardPlatform> Open() { return BoardPlatform::Open(board_); }
    // Replaces the settings alone; nand.img stays as CreateBoard left it. Call it while no
    // platform is open if the next Open() is to see the new settings.
    void Rewrite(const BoardConfig& config) { SaveBoardConfig(board_ / "board.json", config); }

    // Why the board at `dir` (this test's own when none) does not open, or "opened".
    std::string OpenError(const std::filesystem::path& dir = {}) {
        try {
            // The platform returned here is a temporary and is gone at the end of this statement,
            // so a successful try leaves no lock behind and OpenError() can be called again and
            // again. An exception other than BoardError passes through and fails the test.
            BoardPlatform::Open(dir.empty() ? board_ : dir);
        } catch (const BoardError& error) {
            return error.what();
        }
        return "opened";
    }

    TempDir dir_;
    std::filesystem::path board_ = dir_ / "board";
    BoardConfig config_;
    // With a wait of 0 a busy board is refused at once. Without it, each test that expects a
    // refusal would sit through the default wait.
    ScopedEnv wait_{"SPLASH_BOARD_WAIT", "0"};
};

TEST_F(BoardPlatformTest, OpenRefusesWhatIsNotAUsableBoard) {
    const std::filesystem::path empty = dir_ / "empty";
    std::filesystem::create_directory(empty);
    try {
        BoardPlatform::Open(empty);
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()),
                  empty.string() + " is not a board (it has no board.json); make one with `splash-board create " +
                  empty.string() + "`");
    }

    // 3000 lies between 2048 and 4096, so it is no power of two. The message must name the
    // settings file, the field by its dotted path and the value found.
    WriteText(board_ / "board.json", R"({"flash": {"sector_bytes": 3000}})");
    EXPECT_EQ(OpenError(),
              (board_ / "board.json").string() + R"(: "flash.sector_bytes" must be a power of two, not 3000)");

    // Only the settings grow to 9 blocks; the image keeps its 8. That is 8 x 4 x 528 = 16896 bytes
    // on disk against 9 x 4 x 528 = 19008 needed, and opening must notice it rather than run past
    // the end of the image later.
    BoardConfig bigger = config_;
    bigger.flash.blocks = 9;
    Rewrite(bigger);
    EXPECT_EQ(OpenError(), (board_ / "nand.img").string() +
                               " holds 16896 bytes, but the board's flash (9 blocks x 4 sectors x (512 + 16) "
                               "bytes) needs 19008 bytes");
}

TEST_F(BoardPlatformTest, AnOpenBoardIsLockedUntilItCloses) {
    {
        // The second open comes from the same process and is refused all the same, so the lock
        // guards against another platform object here as well as against another program.
        const auto platform = Open();
        EXPECT_EQ(OpenError(), BusyBoard(board_, ThisProcessHolding(), false));
    }
    EXPECT_EQ(OpenError(), "opened");
}

// The lock covered the board directory only: two boards sharing one image
// were written at once, both said done, and one picture was lost.
TEST_F(BoardPlatformTest, TwoBoardsSharingAnImageWaitForEachOther) {
    SPLASH_SKIP_ON_WINDOWS("one of the boards shares the image through a symbolic link");
    const std::filesystem::path linked = dir_ / "linked";
    const std::filesystem::path hard = dir_ / "hard";
    // Both boards are made in full first and then have their image swapped for a link. The remove
    // comes before each link because neither kind of link can be created over an existing name.
    CreateBoard(linked, config_, false);
    CreateBoard(hard, config_, false);
    std::filesystem::remove(linked / "nand.img");
    std::filesystem::create_symlink(board_ / "nand.img", linked / "nand.img");
    std::filesystem::remove(hard / "nand.img");
    std::filesystem::create_hard_link(board_ / "nand.img", hard / "nand.img");
    // The path with symbolic links resolved. The board reached through the symbolic link must
    // report this path, which tells the user which file is really in use.
    const std::string image = std::filesystem::canonical(board_ / "nand.img").string();
    {
        const auto platform = Open();
        // Each board directory has its own lock, which is free here, so the refusal has to come
        // from the image itself. That is why the message speaks of the flash image and not of a
        // holder of the board.
        EXPECT_EQ(OpenError(linked),
                  "board " + linked.string() + " is busy: another program is using its flash image " + image);
        // A hard link has no target to resolve: canonical() gives the path inside `hard`, though
        // the file is the same one. The match must therefore rest on the file's identity and not
        // on its path.
        EXPECT_EQ(OpenError(hard), "board " + hard.string() + " is busy: another program is using its flash image " +
                                       std::filesystem::canonical(hard / "nand.img").string());
    }
    {
        // The other way round: the board that owns the image is refused while the linked one is
        // open, so it does not matter which of the two comes first.
        const auto platform = BoardPlatform::Open(linked);
        EXPECT_EQ(OpenError(), "board " + board_.string() + " is busy: another program is using its flash image " + image);
    }
    EXPECT_EQ(OpenError(), "opened");
    EXPECT_EQ(OpenError(linked), "opened");
}

// The same through a hard link alone, which Windows has too.
TEST_F(BoardPlatformTest, TwoBoardsSharingAnImageThroughAHardLinkWaitForEachOther) {
    const std::filesystem::path hard = dir_ / "hard";
    CreateBoard(hard, config_, false);
    std::filesystem::remove(hard / "nand.img");
    std::filesystem::create_hard_link(board_ / "nand.img", hard / "nand.img");
    {
        // The linked board is opened first this time, and the message names the image by the path
        // of the board that was refused, not of the one that holds it.
        const auto platform = BoardPlatform::Open(hard);
        EXPECT_EQ(OpenError(), "board " + os::PathText(board_) + " is busy: another program is using its flash image " +
                                   os::PathText(std::filesystem::canonical(board_ / "nand.img")));
    }
    EXPECT_EQ(OpenError(), "opened");
    EXPECT_EQ(OpenError(hard), "opened");
}

TEST_F(BoardPlatformTest, AWaitForASharedImageIsToldOnceNamingTheImage) {
    SPLASH_SKIP_ON_WINDOWS("the boards share the image through a symbolic link");
    const std::filesystem::path linked = dir_ / "linked";
    CreateBoard(linked, config_, false);
    std::filesystem::remove(linked / "nand.img");
    std::filesystem::create_symlink(board_ / "nand.img", linked / "nand.img");
    // Replaces the fixture's 0, since a lock that does not wait has no waiting to tell of. The
    // holder below stays open throughout, so the open runs the full second and then throws.
    const ScopedEnv wait("SPLASH_BOARD_WAIT", "1");
    const auto platform = Open();
    std::vector<std::string> notices;
    EXPECT_THROW(BoardPlatform::Open(linked, [&](const std::string& n) { notices.push_back(n); }), BoardError);
    EXPECT_EQ(notices, std::vector<std::string>{"the flash image " + std::filesystem::canonical(board_ / "nand.img").string() +
                                                " of board " + linked.string() +
                                                " is in use by another program; waiting up to 1 s for it"});
}

TEST_F(BoardPlatformTest, TheStoreSearchWalksTheStoresInOrder) {
    const auto platform = Open();
    STOREINFO info;
    // Fills the record with a byte no name contains, so that what the search writes and what it
    // leaves alone can be told apart afterwards. cbSize has to be set after this, as the search
    // refuses a record of the wrong size.
    std::memset(&info, 0xAB, sizeof info);
    info.cbSize = sizeof(STOREINFO);
    const HANDLE search = platform->FindFirstStore(&info);
    ASSERT_TRUE(IsOpenHandle(search));

    // Compares the name fields over their full length against zero-filled arrays. A name must
    // therefore be padded with zeros to the end of its field; a single 0xAB left behind it fails
    // the check.
    const auto expectNames = [&info](std::u16string_view device, std::u16string_view store) {
        std::array<char16_t, DEVICENAMESIZE> deviceName{};
        std::array<char16_t, STORENAMESIZE> storeName{};
        std::copy(device.begin(), device.end(), deviceName.begin());
        std::copy(store.begin(), store.end(), storeName.begin());
        EXPECT_EQ(std::memcmp(info.szDeviceName, deviceName.data(), sizeof info.szDeviceName), 0);
        EXPECT_EQ(std::memcmp(info.szStoreName, storeName.data(), sizeof info.szStoreName), 0);
        EXPECT_EQ(info.rest[0], 0xAB);  // the rest is the caller's
        EXPECT_EQ(info.rest[155], 0xAB);
    };
    // The stores come in the board's configured order, not sorted by name: DSK2: is found before
    // DSK1:.
    expectNames(u"DSK2:", u"USBDISK");
    ASSERT_TRUE(platform->FindNextStore(search, &info));
    expectNames(u"DSK1:", u"NANDFS");
    // Running off the end is reported through the last error and leaves the record as the last
    // store filled it, which the repeated name check below confirms.
    EXPECT_FALSE(platform->FindNextStore(search, &info));
    EXPECT_EQ(platform->GetLastError(), ERROR_NO_MORE_ITEMS);
    expectNames(u"DSK1:", u"NANDFS");
    // A search is closed through the ordinary CloseHandle and counts among the open handles until
    // then.
    EXPECT_TRUE(platform->CloseHandle(search));
    EXPECT_EQ(platform->OpenHandles(), 0u);
}

TEST_F(BoardPlatformTest, TheStoreSearchRefusesABadRecordAndAnEmptyList) {
    {
        const auto platform = Open();
        STOREINFO info{};
        // Four bytes short of the real size: the record is refused before a search is opened. A
        // null record is refused in the same way.
        info.cbSize = sizeof(STOREINFO) - 4;
        EXPECT_EQ(platform->FindFirstStore(&info), INVALID_HANDLE_VALUE);
        EXPECT_EQ(platform->FindFirstStore(nullptr), INVALID_HANDLE_VALUE);
        // A number that was not handed out as a search handle gets ERROR_INVALID_HANDLE, not the
        // ERROR_NO_MORE_ITEMS that ends a real search.
        EXPECT_FALSE(platform->FindNextStore(HANDLE{12345}, &info));
        EXPECT_EQ(platform->GetLastError(), ERROR_INVALID_HANDLE);
    }
    // The first platform is closed by now, so the board can be opened again with the new settings.
    // An empty list gives no search handle at all, and so there is nothing for the caller to
    // close.
    BoardConfig none = config_;
    none.stores.clear();
    Rewrite(none);
    const auto platform = Open();
    STOREINFO info{};
    info.cbSize = sizeof(STOREINFO);
    EXPECT_EQ(platform->FindFirstStore(&info), INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform->OpenHandles(), 0u);
}

TEST_F(BoardPlatformTest, OpenStoreOpensTheStoresDevicesOnly) {
    const auto platform = Open();
    const HANDLE store = platform->OpenStore(u"DSK1:");
    EXPECT_TRUE(IsOpenHandle(store));
    // Neither an unknown device nor a null name yields a handle; the caller has to compare with
    // INVALID_HANDLE_VALUE.
    EXPECT_EQ(platform->OpenStore(u"DSK9:"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform->OpenStore(nullptr), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(platform->CloseHandle(store));
}

TEST_F(BoardPlatformTest, OnlyTheNandDeviceAnswersTheDriversControls) {
    const auto platform = Open();
    const HANDLE nand = platform->CreateFileW(u"DSK1:", GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_RANDOM_ACCESS, NULL_HANDLE);
    const HANDLE usb = platform->CreateFileW(u"DSK2:", GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_RANDOM_ACCESS, NULL_HANDLE);
    ASSERT_TRUE(IsOpenHandle(nand));
    ASSERT_TRUE(IsOpenHandle(usb));
    EXPECT_NE(nand, usb);

    std::array<std::uint8_t, 16> info{};
    // Starts at a value the call cannot leave by accident, so the 16 checked below must have been
    // written by it.
    DWORD returned = 99;
    ASSERT_TRUE(platform->DeviceIoControl(nand, IOCTL_NAND_GET_INFO, nullptr, 0, info.data(), 16, &returned, nullptr));
    EXPECT_EQ(info, kSmallInfo);
    EXPECT_EQ(returned, 16u);

    // Cleared so that the refused call can be shown to leave the buffer untouched. The USB device
    // is a valid handle that does not know this control, hence ERROR_INVALID_PARAMETER; the closed
    // handle further down gets ERROR_INVALID_HANDLE instead.
    info.fill(0);
    EXPECT_FALSE(platform->DeviceIoControl(usb, IOCTL_NAND_GET_INFO, nullptr, 0, info.data(), 16, nullptr, nullptr));
    EXPECT_EQ(platform->GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(info, (std::array<std::uint8_t, 16>{}));

    EXPECT_TRUE(platform->CloseHandle(nand));
    EXPECT_FALSE(platform->DeviceIoControl(nand, IOCTL_NAND_GET_INFO, nullptr, 0, info.data(), 16, nullptr, nullptr));
    EXPECT_EQ(platform->GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(platform->CloseHandle(usb));
}

TEST_F(BoardPlatformTest, TheKernelRouteReachesBuffersMappedThroughThePlatform) {
    const auto platform = Open();
    const std::vector<std::uint8_t> data = Pattern(kSectorBytes, 0x55);
    const std::vector<std::uint8_t> sectorInfo = {0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF};
    {
        // The request carries addresses rather than pointers, so both buffers must be mapped first
        // and stay mapped until the call returns. The scope ends the two mappings, which the count
        // of live ones then confirms.
        const TargetMapping dataAt(*platform, data.data(), data.size());
        const TargetMapping infoAt(*platform, sectorInfo.data(), sectorInfo.size());
        // The sector is numbered across the whole flash: with 4 sectors to a block, sector 2 of
        // block 7 is 7 x 4 + 2 = 30.
        FlashRequest request{FLASH_OP_WRITE_SECTOR, 7 * kSectorsPerBlock + 2, 1, dataAt.address(), infoAt.address()};
        ASSERT_TRUE(platform->KernelIoControl(IOCTL_HAL_NAND_REQUEST, &request, sizeof request, nullptr, 0, nullptr));
    }
    EXPECT_EQ(platform->LiveTargetMappings(), 0u);
    // In the image a sector's data is followed directly by its spare area. The 8 bytes of sector
    // info fill the start of the 16 spare bytes, and the remaining 8 must read 0xFF.
    std::vector<std::uint8_t> expected = data;
    expected.insert(expected.end(), sectorInfo.begin(), sectorInfo.end());
    expected.resize(kSectorBytes + kSpareBytes, 0xFF);
    EXPECT_EQ(ReadBytes(board_ / "nand.img", RawOffset(7, 2), kSectorBytes + kSpareBytes), expected);
}

TEST_F(BoardPlatformTest, WithoutTheKernelRouteOnlyTheDriverServes) {
    BoardConfig noKernel = config_;
    // Turns off the HAL request route alone. The same question then fails through KernelIoControl,
    // with the buffer left at zero, and succeeds through the device, so one route does not depend
    // on the other.
    noKernel.kernel_route = false;
    Rewrite(noKernel);
    const auto platform = Open();
    std::array<std::uint8_t, 16> info{};
    const std::uint32_t size = 16;
    const TargetMapping infoAt(*platform, info.data(), info.size());
    const TargetMapping sizeAt(*platform, &size, sizeof size);
    FlashRequest request{FLASH_OP_GET_INFO, 0, 0, infoAt.address(), sizeAt.address()};
    EXPECT_FALSE(platform->KernelIoControl(IOCTL_HAL_NAND_REQUEST, &request, sizeof request, nullptr, 0, nullptr));
    EXPECT_EQ(info, (std::array<std::uint8_t, 16>{}));

    // The device name is given in lower case on purpose: names are matched without regard to case.
    const HANDLE nand = platform->CreateFileW(u"dsk1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                              NULL_HANDLE);
    ASSERT_TRUE(platform->DeviceIoControl(nand, IOCTL_NAND_GET_INFO, nullptr, 0, info.data(), 16, nullptr, nullptr));
    EXPECT_EQ(info, kSmallInfo);
    platform->CloseHandle(nand);
}

TEST_F(BoardPlatformTest, FilesOnTheUsbDiskOpenForReadingOnly) {
    // The host file is stored as Logo.BMP and opened as logo.bmp, so the lookup must ignore case
    // even where the host's file system does not.
    WriteText(board_ / "usbdisk" / "Logo.BMP", "BM-0123456789");
    const auto platform = Open();
    const HANDLE file = platform->CreateFileW(u"\\usbdisk\\logo.bmp", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, NULL_HANDLE);
    ASSERT_TRUE(IsOpenHandle(file));
    DWORD high = 99;
    EXPECT_EQ(platform->GetFileSize(file, &high), 13u);
    EXPECT_EQ(high, 0u);

    char buffer[16] = {};
    DWORD got = 0;
    // The 13 bytes are read in steps of 8: the first read gives 8, the second the remaining 5, the
    // third 0. Reading at the end of the file is a success with nothing read, not an error, so a
    // read loop has to stop on the count.
    ASSERT_TRUE(platform->ReadFile(file, buffer, 8, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "BM-01234");
    ASSERT_TRUE(platform->ReadFile(file, buffer, 8, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "56789");
    ASSERT_TRUE(platform->ReadFile(file, buffer, 8, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(platform->CloseHandle(file));

    // Write access is refused before the file is looked for: none.bmp gives ERROR_ACCESS_DENIED
    // when opened for writing and ERROR_FILE_NOT_FOUND when opened for reading. A missing
    // directory on the way gives ERROR_PATH_NOT_FOUND, while a missing name in a directory that
    // exists, the root included, gives ERROR_FILE_NOT_FOUND.
    const struct {
        const char16_t* name;
        DWORD access;
        DWORD error;
    } refused[] = {
        {u"\\usbdisk\\logo.bmp", GENERIC_READ | GENERIC_WRITE, ERROR_ACCESS_DENIED},
        {u"\\usbdisk\\none.bmp", GENERIC_WRITE, ERROR_ACCESS_DENIED},
        {u"\\usbdisk\\none.bmp", GENERIC_READ, ERROR_FILE_NOT_FOUND},
        {u"\\usbdisk\\none\\logo.bmp", GENERIC_READ, ERROR_PATH_NOT_FOUND},
        {u"\\windows\\logo.bmp", GENERIC_READ, ERROR_PATH_NOT_FOUND},
        {u"\\logo.bmp", GENERIC_READ, ERROR_FILE_NOT_FOUND},
        {u"DSK7:", GENERIC_READ, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(platform->CreateFileW(c.name, c.access, 0, nullptr, OPEN_EXISTING, 0, NULL_HANDLE),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(platform->GetLastError(), c.error);
    }
    EXPECT_EQ(platform->OpenHandles(), 0u);
}

TEST_F(BoardPlatformTest, FileSizesPastFourGibibytesSplitIntoTwoWords) {
    const std::filesystem::path big = board_ / "usbdisk" / "big.bmp";
    WriteText(big, "");
    // Five bytes past 4 GiB: the size splits into a high word of 1 and a low word of 5. A caller
    // that passes no place for the high word still gets the 5, and cannot tell this file from one
    // of five bytes.
    std::filesystem::resize_file(big, (std::uint64_t{1} << 32) + 5);
    const std::filesystem::path edge = board_ / "usbdisk" / "edge.bmp";
    WriteText(edge, "");
    // The one awkward size below 4 GiB: its low word is the same number as INVALID_FILE_SIZE. Only
    // the last error tells it from a failure, so a successful call has to set NO_ERROR.
    std::filesystem::resize_file(edge, 0xFFFFFFFFu);

    const auto platform = Open();
    const HANDLE file = platform->CreateFileW(u"\\usbdisk\\big.bmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                              NULL_HANDLE);
    DWORD high = 0;
    EXPECT_EQ(platform->GetFileSize(file, &high), 5u);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(platform->GetFileSize(file, nullptr), 5u);

    const HANDLE edgeFile = platform->CreateFileW(u"\\usbdisk\\edge.bmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                  0, NULL_HANDLE);
    EXPECT_EQ(platform->GetFileSize(edgeFile, &high), INVALID_FILE_SIZE);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(platform->GetLastError(), NO_ERROR);  // a real size, not a failure

    // A device has no file size. The return value is the same as for edge.bmp above, but here the
    // last error says that it is a failure.
    const HANDLE device = platform->CreateFileW(u"DSK1:", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, NULL_HANDLE);
    EXPECT_EQ(platform->GetFileSize(device, &high), INVALID_FILE_SIZE);
    EXPECT_EQ(platform->GetLastError(), ERROR_INVALID_HANDLE);
    for (const HANDLE h : {file, edgeFile, device}) platform->CloseHandle(h);
}

TEST_F(BoardPlatformTest, HandlesAreDistinctSmallValuesAndCloseOnce) {
    const auto platform = Open();
    std::set<std::uintptr_t> seen;
    std::vector<HANDLE> handles;
    for (int i = 0; i < 3; ++i) {
        // The same two devices are opened three times over, once as a store and once as a file in
        // each round; every open must yield a value of its own, which the size of the set proves.
        handles.push_back(platform->OpenStore(u"DSK2:"));
        handles.push_back(platform->CreateFileW(u"DSK1:", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, NULL_HANDLE));
    }
    for (const HANDLE h : handles) {
        EXPECT_TRUE(IsOpenHandle(h));
        EXPECT_LT(static_cast<std::uintptr_t>(h), 0x10000u);
        seen.insert(static_cast<std::uintptr_t>(h));
    }
    EXPECT_EQ(seen.size(), handles.size());
    EXPECT_EQ(platform->OpenHandles(), handles.size());
    for (const HANDLE h : handles) EXPECT_TRUE(platform->CloseHandle(h));
    EXPECT_EQ(platform->OpenHandles(), 0u);

    // Nothing was opened since the handles were closed, so their values cannot have been given out
    // again. A second close has to fail, as has a read through a closed handle, even one that asks
    // for 0 bytes.
    EXPECT_FALSE(platform->CloseHandle(handles[0]));
    EXPECT_EQ(platform->GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(platform->CloseHandle(NULL_HANDLE));
    EXPECT_FALSE(platform->CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(platform->ReadFile(handles[1], nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(platform->GetLastError(), ERROR_INVALID_HANDLE);
}

// The shell setting as the dialog writes it at every start.
// As the system sets it; each key's close answers `closed`.
void WriteShowExt(Platform& platform, LONG closed = ERROR_SUCCESS) {
    // Ordered from parent to child, so that each key is made by a create call of its own and
    // reported as new.
    const char16_t* keys[] = {u"Software\\Microsoft\\Shell", u"Software\\Microsoft\\Shell\\FileExplorer",
                              u"Software\\Microsoft\\Shell\\FileExplorer\\Settings"};
    for (const char16_t* subKey : keys) {
        HKEY key = NULL_HKEY;
        // Opens first and creates only what is missing. On a fresh board all three keys take the
        // create branch; on a later start none does.
        if (platform.RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
            DWORD disposition = 0;
            ASSERT_EQ(platform.RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                               KEY_ALL_ACCESS, nullptr, &key, &disposition),
                      ERROR_SUCCESS);
            EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
        }
        // Compares the pointers, not the text: subKey is a copy of an entry of `keys`, so this
        // holds for the last key only.
        if (subKey == keys[2]) {
            const DWORD one = 1;
            EXPECT_EQ(platform.RegSetValueExW(key, u"ShowExt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                                              sizeof one),
                      ERROR_SUCCESS);
        }
        // Closing a key is what saves the registry, so a save the host refuses shows up here, in
        // the answer of the close, and not in that of the set call.
        EXPECT_EQ(platform.RegCloseKey(key), closed);
    }
}

// The complete registry.reg after WriteShowExt() on a fresh board. Keys that hold no value keep
// their section, since the next start must find them and open them.
constexpr const char* kShowExtFile =
    "REGEDIT4\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell]\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell\\FileExplorer]\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell\\FileExplorer\\Settings]\n"
    "\"ShowExt\"=dword:00000001\n";

TEST_F(BoardPlatformTest, TheShellSettingLandsInRegistryReg) {
    const std::filesystem::path file = board_ / "registry.reg";
    {
        const auto platform = Open();
        WriteShowExt(*platform);
        EXPECT_EQ(platform->OpenKeys(), 0u);
    }
    EXPECT_EQ(ReadText(file), kShowExtFile);
    // At the next start every key opens, and the value is written over itself.
    {
        const auto platform = Open();
        WriteShowExt(*platform);
    }
    EXPECT_EQ(ReadText(file), kShowExtFile);
    // The file is first written under the .tmp name; none may be left over after a save that
    // worked.
    EXPECT_FALSE(std::filesystem::exists(board_ / "registry.reg.tmp"));
}

// The system is told only that the registry refused. What the host would not
// save is told once, when the board lets go of the registry, after one more
// try: the value, the key it is in and the host's reason. It is no failure of
// the flash: a picture written shows all the same.
TEST_F(BoardPlatformTest, ARegistryTheHostWillNotSaveIsToldOnceAndFailsNothing) {
    SPLASH_SKIP_ON_WINDOWS(splash::testing::kNoFileSizeLimit);
    std::vector<std::string> notices;
    {
        // Must be declared before the platform. Locals are destroyed in reverse order, so the
        // platform makes its last try while no file can grow beyond 0 bytes, and that try fails as
        // well.
        const splash::testing::FileSizeLimit limit(0);
        const auto platform =
            BoardPlatform::Open(board_, [&notices](const std::string& line) { notices.push_back(line); });
        // Three keys made, each close a save that fails.
        WriteShowExt(*platform, static_cast<LONG>(ERROR_WRITE_FAULT));
        EXPECT_EQ(notices, std::vector<std::string>()) << "told before the board let go of the registry";
        EXPECT_FALSE(platform->HostFailed());
    }
    // One notice for four failed saves. It names the value that was lost, not the three keys that
    // were lost with it.
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "the registry value ShowExt in "
                           "HKEY_CURRENT_USER\\Software\\Microsoft\\Shell\\FileExplorer\\Settings was not saved: "
                           "cannot write " + os::PathText(board_ / "registry.reg.tmp") + ": File too large"}));
    EXPECT_FALSE(std::filesystem::exists(board_ / "registry.reg"));
    EXPECT_FALSE(std::filesystem::exists(board_ / "registry.reg.tmp"));
}

// A save that fails and a later one that goes through: all is saved, nothing told.
TEST_F(BoardPlatformTest, ARegistrySavedAtTheLastTryIsNotToldUnsaved) {
    SPLASH_SKIP_ON_WINDOWS(splash::testing::kNoFileSizeLimit);
    std::vector<std::string> notices;
    {
        const auto platform =
            BoardPlatform::Open(board_, [&notices](const std::string& line) { notices.push_back(line); });
        // Declared after the platform, the reverse of the test above: the limit is lifted first,
        // and the platform's last try then succeeds.
        const splash::testing::FileSizeLimit limit(0);
        WriteShowExt(*platform, static_cast<LONG>(ERROR_WRITE_FAULT));
    }
    EXPECT_EQ(notices, std::vector<std::string>());
    EXPECT_EQ(ReadText(board_ / "registry.reg"), kShowExtFile);
}

// Held only while working, the board lets go of the registry as each hold
// ends and reads it afresh at the next: what was not saved is told then, once.
TEST_F(BoardPlatformTest, ARegistryNotSavedInAHoldIsToldAsTheHoldEnds) {
    SPLASH_SKIP_ON_WINDOWS(splash::testing::kNoFileSizeLimit);
    std::vector<std::string> notices;
    const auto platform =
        BoardPlatform::Open(board_, [&notices](const std::string& line) { notices.push_back(line); });
    // From here on the board is held only as long as an object returned by Hold() lives.
    platform->HoldOnlyWhileWorking();
    const std::string notSaved =
        "the registry keys HKEY_CURRENT_USER\\Software\\A, HKEY_CURRENT_USER\\Software\\B were not saved: cannot write " +
        os::PathText(board_ / "registry.reg.tmp") + ": File too large";
    const splash::testing::FileSizeLimit limit(0);
    for (int hold = 0; hold < 2; ++hold) {
        // Needs a name: an unnamed result would be destroyed at once and end the hold before the
        // keys are made. At the end of each round it goes and the board lets go of the registry.
        const auto work = platform->Hold();
        for (const char16_t* subKey : {u"Software\\A", u"Software\\B"}) {
            HKEY key = NULL_HKEY;
            DWORD disposition = 0;
            ASSERT_EQ(platform->RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                &key, &disposition),
                      ERROR_SUCCESS);
            EXPECT_EQ(disposition, REG_CREATED_NEW_KEY) << "the keys of the hold before are read afresh";
            EXPECT_EQ(platform->RegCloseKey(key), static_cast<LONG>(ERROR_WRITE_FAULT));
        }
    }
    // Both holds fail in the same way with the same text, yet it is told only once. Both keys
    // stand in the one notice, in the order they were made.
    EXPECT_EQ(notices, std::vector<std::string>{notSaved});
    EXPECT_FALSE(platform->HostFailed());
}

#ifndef _WIN32
// Which file a path names, and when it last changed.
std::pair<ino_t, std::int64_t> FileIdentity(const std::filesystem::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    // The inode changes when another file takes the name, the time when the same file is written
    // again, so an equal pair means that neither happened. Seconds and nanoseconds are joined into
    // one count: 2 s and 5 ns give 2000000005.
    return {status.st_ino, std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
}
#else
// Lets the test below compile on Windows, where it is skipped before this is called.
std::pair<int, int> FileIdentity(const std::filesystem::path&) { return {}; }
#endif

TEST_F(BoardPlatformTest, ASettingThatHoldsAlreadyLeavesRegistryRegAlone) {
    SPLASH_SKIP_ON_WINDOWS("tells the file that was replaced by its inode number");
    const std::filesystem::path file = board_ / "registry.reg";
    {
        const auto platform = Open();
        WriteShowExt(*platform);
    }
    const auto written = FileIdentity(file);
    // Every start sets the value again through the registry; the file stays the one written.
    for (int run = 0; run < 2; ++run) {
        const auto platform = Open();
        WriteShowExt(*platform);
    }
    EXPECT_EQ(FileIdentity(file), written);
    EXPECT_EQ(ReadText(file), kShowExtFile);

    // A value that differs is written as before: the file is replaced.
    WriteText(file, std::string(kShowExtFile).replace(std::string(kShowExtFile).find("00000001"), 8, "00000000"));
    // Taken after the edit by hand, so that the comparison below sees only what the platform did.
    // It looks at the inode alone: a new one shows that a new file was put in place of the old,
    // not written over it.
    const auto handEdited = FileIdentity(file);
    {
        const auto platform = Open();
        WriteShowExt(*platform);
    }
    EXPECT_NE(FileIdentity(file).first, handEdited.first);
    EXPECT_EQ(ReadText(file), kShowExtFile);
}

TEST_F(BoardPlatformTest, RegistryChangesAreWrittenWhenTheKeyCloses) {
    const auto platform = Open();
    HKEY key = NULL_HKEY;
    EXPECT_EQ(platform->RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Missing", 0, KEY_ALL_ACCESS, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    DWORD disposition = 0;
    ASSERT_EQ(platform->RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                        &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_NE(key, HKEY_CURRENT_USER);
    EXPECT_NE(key, NULL_HKEY);
    HKEY below = NULL_HKEY;
    // The name is relative to the open key, so this makes Software\\A\\B, as the saved file shows.
    ASSERT_EQ(platform->RegCreateKeyExW(key, u"B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &below, &disposition),
              ERROR_SUCCESS);
    EXPECT_NE(below, key);
    const DWORD three = 3;
    // A REG_DWORD must be exactly 4 bytes long; 3 are refused, and nothing of the value is stored.
    EXPECT_EQ(platform->RegSetValueExW(below, u"Three", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&three), 3),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(platform->RegSetValueExW(below, u"Three", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&three), 4),
              ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(board_ / "registry.reg"));

    // Closing the lower key saves the whole registry, including the section of the upper key,
    // which is still open.
    EXPECT_EQ(platform->RegCloseKey(below), ERROR_SUCCESS);
    EXPECT_EQ(ReadText(board_ / "registry.reg"),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A]\n\n[HKEY_CURRENT_USER\\Software\\A\\B]\n"
              "\"Three\"=dword:00000003\n");
    EXPECT_EQ(platform->RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(platform->RegCloseKey(key), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(platform->OpenKeys(), 0u);
}

// Text that ends a line is out at once; the progress marks before it go out
// with it at the latest.
TEST_F(BoardPlatformTest, ConsoleTextIsUtf8OutAsEachLineEnds) {
    const auto platform = Open();
    const std::filesystem::path file = dir_ / "console.txt";
    // Opened in binary mode, so that the line ends reach the file just as they were written.
    std::FILE* console = std::fopen(os::PathText(file).c_str(), "w+b");
    ASSERT_NE(console, nullptr);
    platform->SetConsole(console);
    // What has reached the file, read through a file of its own.
    const auto written = [console, &file] {
        // ReadText() opens the file a second time and so sees only what has left the console's own
        // buffer. Asking for the position before and after shows that the look did not disturb the
        // stream.
        const long end = std::ftell(console);
        const std::string text = ReadText(file);
        EXPECT_EQ(std::ftell(console), end);
        return text;
    };
    platform->WriteConsole(u"update->");
    platform->WriteConsole(u"#");
    platform->WriteConsole(u"#\r\n");
    EXPECT_EQ(written(), "update->##\r\n");
    platform->WriteConsole(u"Gr\u00fc\u00dfe \xD800!\n");
    // The two letters beyond ASCII become two bytes each, and the lone surrogate, which has no
    // UTF-8 form, becomes U+FFFD, the bytes EF BF BD. The literal is split before the \"e\"
    // because that letter would otherwise be read as a further digit of the escape \\x9F.
    EXPECT_EQ(written(), "update->##\r\nGr\xC3\xBC\xC3\x9F" "e \xEF\xBF\xBD!\n");
    std::fclose(console);
}

TEST_F(BoardPlatformTest, TheProcessCallsAnswerAsOnTheBoard) {
    const auto platform = Open();
    EXPECT_EQ(std::u16string(platform->GetCommandLineW()), u"");
    // The command line is kept as given: the path has a space in it and comes back without quotes
    // added.
    platform->SetCommandLine(u"\\usbdisk\\a b.bmp");
    EXPECT_EQ(std::u16string(platform->GetCommandLineW()), u"\\usbdisk\\a b.bmp");

    // Asking for 0 bytes still yields a block of its own each time, so a null result can be taken
    // as a failure whatever the size. Releasing null is allowed and does nothing a caller has to
    // guard against.
    void* first = platform->Allocate(0);
    void* second = platform->Allocate(0);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(first, second);
    platform->Release(first);
    platform->Release(second);
    platform->Release(nullptr);
    platform->Sleep(1);
}

}  // namespace
}  // namespace splash::board
