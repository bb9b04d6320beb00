// The flash server over a back end that is not the simulated NAND, and the
// checking wrapper the test doubles put around it: each rule a sender breaks
// is told exactly once, while the answer and what reaches the flash stay
// what the plain server gives.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CheckedFlashServer.h"
#include "system/protocol/IoControlCodes.h"
#include "targets/FlashServer.h"

namespace splash::board {
namespace {

using Lines = std::vector<std::string>;

// A flash that answers as scripted and writes down what it was asked.
class ScriptedFlash final : public targets::FlashBackEnd {
public:
    // Field order is flash type, blocks, bytes per block, sectors per block, bytes per sector. So
    // there are 8 blocks (0 to 7) of 4 sectors of 512 bytes, 4 * 512 = 2048 bytes a block and 32
    // sectors (0 to 31). The sector and block numbers in the tests below are chosen for these
    // figures.
    FlashInfo info{2, 8, 2048, 4, 512};
    // The word handed back for whichever block is asked about; an empty optional stands for a
    // block that cannot be read.
    std::optional<std::uint32_t> status = 12;
    // Mutable because BlockStatus is const and still has to write its line.
    mutable Lines asked;

    // Writes no line, so the server may look up the geometry for its own arithmetic without
    // disturbing what the tests expect in `asked`.
    FlashInfo GetInfo() const override { return info; }
    std::optional<std::uint32_t> BlockStatus(std::uint32_t block) const override {
        asked.push_back("status " + std::to_string(block));
        return status;
    }
    bool EraseBlock(std::uint32_t block) override {
        asked.push_back("erase " + std::to_string(block));
        return true;
    }
    bool WriteSectors(std::uint32_t first, std::uint32_t count, std::span<const std::uint8_t> data,
                      std::span<const std::uint8_t> sectorInfo) override {
        // A null data pointer is told as "none" and not as size 0, because a write of sector
        // information alone is a request of its own kind. Two marked sectors from sector 8 give
        // "write 8+2 data none info 16", at 8 information bytes a sector.
        asked.push_back("write " + std::to_string(first) + "+" + std::to_string(count) + " data " +
                        (data.data() == nullptr ? "none" : std::to_string(data.size())) + " info " +
                        std::to_string(sectorInfo.size()));
        return true;
    }
};

// One request to either server: route, code, input, output.
using Send = std::function<targets::FlashReply(targets::FlashRoute, DWORD, const void*, DWORD, void*, DWORD)>;

// The request is a function and not a stored record because Expect runs it twice, once for each
// server, and the second run must start from fresh buffers: a status word answered by the first
// run would no longer be cleared.
struct Case {
    const char* what;
    std::function<targets::FlashReply(const Send&)> request;
    Lines faults;  // what the wrapper notes; empty for a request that keeps every rule
};

// Holds a checked server and the plain one beneath it over the same scripted flash. The table
// tests go through Expect, which adds a second plain server to compare with; the later tests call
// checked_ or server_ directly.
class CheckedFlashServerTest : public ::testing::Test {
protected:
    // Enters the buffer in the address space that both servers resolve addresses in, so a
    // request's words mean the same to either. The buffer must stay alive until the request has
    // been answered, which is why the helpers below send the request before their locals go out of
    // scope.
    TargetAddress Map(const void* buffer, std::size_t bytes) { return addresses_.Map(buffer, bytes); }

    targets::FlashReply Kernel(const Send& send, const FlashRequest& request) {
        return send(targets::FlashRoute::Kernel, IOCTL_HAL_NAND_REQUEST, &request, sizeof request, nullptr, 0);
    }

    // Sends the case's request through the wrapper and through a plain
    // server over a flash of its own, and compares what came of each.
    void Expect(const Case& c) {
        // A flash of its own keeps the plain server's log apart from flash_.asked, so that the two
        // can be compared. Only the geometry is copied over; the scripted status is the default on
        // this side.
        ScriptedFlash plainFlash;
        plainFlash.info = flash_.info;
        targets::FlashServer plain(plainFlash, addresses_);
        const targets::FlashReply plainReply = c.request([&](targets::FlashRoute route, DWORD code, const void* in, DWORD inSize,
                                                    void* out, DWORD outSize) {
            return route == targets::FlashRoute::Kernel ? plain.Kernel(code, in, inSize, out, outSize)
                                               : plain.Driver(code, in, inSize, out, outSize);
        });
        // The fixture serves a whole table of cases within one test, so what the previous case
        // left behind has to go before the checked run. The plain run above touches neither list.
        faults_.clear();
        flash_.asked.clear();
        const targets::FlashReply reply = c.request([&](targets::FlashRoute route, DWORD code, const void* in, DWORD inSize,
                                               void* out, DWORD outSize) {
            return route == targets::FlashRoute::Kernel ? checked_.Kernel(code, in, inSize, out, outSize)
                                               : checked_.Driver(code, in, inSize, out, outSize);
        });
        // The whole list is compared, so a rule told twice fails the case just as one not told
        // does. The checks after it hold the wrapper to changing nothing: same verdict, same
        // error, same byte count and same requests to the back end.
        EXPECT_EQ(faults_, c.faults) << c.what;
        EXPECT_EQ(reply.served, plainReply.served) << c.what;
        EXPECT_EQ(reply.error, plainReply.error) << c.what;
        EXPECT_EQ(reply.bytesReturned, plainReply.bytesReturned) << c.what;
        EXPECT_EQ(flash_.asked, plainFlash.asked) << c.what;
    }

    // Members are built in the order they stand here: the server is given the flash and the
    // address space, and the wrapper the server, so each must come after what it is built from.
    // faults_ stands before checked_ because the sink appends to it.
    targets::TargetAddressSpace addresses_;
    ScriptedFlash flash_;
    targets::FlashServer server_{flash_, addresses_};
    Lines faults_;
    CheckedFlashServer checked_{server_, [this](std::string what) { faults_.push_back(std::move(what)); }};
};

TEST_F(CheckedFlashServerTest, KernelRequestsAreHeldToTheRules) {
    // The size word is a by-value parameter, so its address can be mapped and each run gets its
    // own copy. With `mapped` false the data address is one that was never entered in the address
    // space.
    const auto getInfo = [this](const Send& send, std::uint32_t sizeWord, bool mapped = true) {
        std::array<std::uint8_t, 16> info{};
        return Kernel(send, {FLASH_OP_GET_INFO, 0, 0, mapped ? Map(info.data(), 16) : 0x0BAD0000u, Map(&sizeWord, 4)});
    };
    // The kernel route names a block by its first sector: sector 8 is block 2, while sector 9 lies
    // inside that block and is refused. `word` is what the status word holds before the request.
    const auto status = [this](const Send& send, std::uint32_t sector, std::uint32_t word) {
        return Kernel(send, {FLASH_OP_GET_BLOCK_STATUS, sector, 0, Map(&word, 4), 0});
    };
    // Buffers are sized to the count, 512 data bytes and 8 information bytes a sector, so a mapped
    // address covers just what the server needs. Leaving one out sends address 0: allowed for the
    // data, refused for the sector information.
    const auto write = [this](const Send& send, std::uint32_t first, std::uint32_t count, bool withData,
                              bool withInfo) {
        std::vector<std::uint8_t> data(std::size_t{count} * 512, 0);
        std::vector<std::uint8_t> info(std::size_t{count} * 8, 0);
        return Kernel(send, {FLASH_OP_WRITE_SECTOR, first, count, withData ? Map(data.data(), data.size()) : 0,
                             withInfo ? Map(info.data(), info.size()) : 0});
    };
    // Sector 4 is the first of block 1. The record is shared by several cases, which is possible
    // because an erase writes nothing back to its sender.
    const FlashRequest erase{FLASH_OP_ERASE_BLOCK, 4, 0, 0, 0};
    // The first six cases keep the rules. Of the others, sector 6 is refused because 6 % 4 leaves
    // 2; sector 32 does begin a block, but it is block 8 and the last is 7; a write of 2 sectors
    // from 31 would need sector 32. A status request for sector 32 is no fault, while an erase
    // there is.
    const Case cases[] = {
        {"geometry", [&](const Send& s) { return getInfo(s, 16); }, {}},
        {"status", [&](const Send& s) { return status(s, 8, 0); }, {}},
        {"erase", [&](const Send& s) { return Kernel(s, erase); }, {}},
        {"write", [&](const Send& s) { return write(s, 4, 4, true, true); }, {}},
        {"bad mark", [&](const Send& s) { return write(s, 4, 1, false, true); }, {}},
        {"status past the last block: the scan reads there", [&](const Send& s) { return status(s, 32, 0); }, {}},
        {"19 bytes",
         [&](const Send& s) { return s(targets::FlashRoute::Kernel, IOCTL_HAL_NAND_REQUEST, &erase, 19, nullptr, 0); },
         {"KernelIoControl: not a NAND request"}},
        {"an output buffer",
         [&](const Send& s) {
             // A real word to point at, so that the output buffer is the only thing wrong with the
             // request. The size of 20 beside it is the full record, where the case above sends
             // one byte less.
             std::uint32_t out = 0;
             return s(targets::FlashRoute::Kernel, IOCTL_HAL_NAND_REQUEST, &erase, 20, &out, 4);
         },
         {"KernelIoControl: an output buffer, which no NAND request fills"}},
        {"a size word of 17", [&](const Send& s) { return getInfo(s, 17); }, {"GET_INFO: room for 17 bytes, not 16"}},
        {"a size word of 15", [&](const Send& s) { return getInfo(s, 15); },
         {"GET_INFO: AuxBuffer holds 15, less than 16"}},
        {"geometry to an address never mapped", [&](const Send& s) { return getInfo(s, 16, false); },
         {"GET_INFO DataBuffer: address 0xbad0000 does not name 16 mapped bytes"}},
        {"a status word not cleared", [&](const Send& s) { return status(s, 8, 7); },
         {"GET_BLOCK_STATUS: the status word held 7"}},
        {"a status inside a block", [&](const Send& s) { return status(s, 9, 0); },
         {"GET_BLOCK_STATUS: sector 9 begins no block"}},
        {"an erase inside a block", [&](const Send& s) { return Kernel(s, {FLASH_OP_ERASE_BLOCK, 6, 0, 0, 0}); },
         {"ERASE_BLOCK: sector 6 begins no block"}},
        {"an erase past the last block", [&](const Send& s) { return Kernel(s, {FLASH_OP_ERASE_BLOCK, 32, 0, 0, 0}); },
         {"ERASE_BLOCK: block 8 is past the flash's last block"}},
        {"a write past the last block", [&](const Send& s) { return write(s, 31, 2, true, true); },
         {"WRITE_SECTOR: sectors from 31 run past the flash's last block"}},
        {"a write without sector information", [&](const Send& s) { return write(s, 4, 1, true, false); },
         {"WRITE_SECTOR AuxBuffer: address 0 does not name 8 mapped bytes"}},
        {"an unknown opcode", [&](const Send& s) { return Kernel(s, {6, 0, 0, 0, 0}); },
         {"KernelIoControl: unknown opcode 6"}},
    };
    for (const Case& c : cases) Expect(c);
}

TEST_F(CheckedFlashServerTest, DriverRequestsAreHeldToTheRules) {
    // Binds the route alone and leaves the buffers to the case, since the driver's codes differ in
    // which buffers they take.
    const auto call = [](const Send& send, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize) {
        return send(targets::FlashRoute::Driver, code, in, inSize, out, outSize);
    };
    // The driver takes a block number where the kernel takes a sector. The output is two words
    // long so that the case claiming room for 8 bytes still points at 8 real bytes; only the first
    // word carries the status.
    const auto status = [&](const Send& send, std::uint32_t block, std::uint32_t word, DWORD outSize) {
        std::array<std::uint32_t, 2> out{word, 0};
        return call(send, IOCTL_NAND_GET_BLOCK_STATUS, &block, 4, out.data(), outSize);
    };
    // Sends sectors 4 to 7, the whole of block 1. The opcode is a parameter because the write code
    // carries a full request record, whose opcode could name another operation; the last but one
    // case sends an erase that way.
    const auto write = [this, &call](const Send& send, std::uint32_t opcode, void* out, DWORD outSize) {
        std::vector<std::uint8_t> data(4 * 512, 0);
        std::vector<std::uint8_t> info(4 * 8, 0);
        const FlashRequest request{opcode, 4, 4, Map(data.data(), data.size()), Map(info.data(), info.size())};
        return call(send, IOCTL_NAND_WRITE_SECTOR, &request, sizeof request, out, outSize);
    };
    // One byte more than the geometry needs, so the 17-byte case has real room behind its claim.
    std::array<std::uint8_t, 17> info{};
    std::uint32_t block = 1;
    // An output for requests that fill none; it is there to be pointed at.
    std::uint32_t spare = 0;
    // Here 8 is a block number and so already the first block past the end, where the kernel cases
    // needed sector 32. The last case adds 8 to a known code and expects the resulting 0x71fd8 to
    // be told in hexadecimal.
    const Case cases[] = {
        {"geometry", [&](const Send& s) { return call(s, IOCTL_NAND_GET_INFO, nullptr, 0, info.data(), 16); }, {}},
        {"status", [&](const Send& s) { return status(s, 1, 0, 4); }, {}},
        {"erase", [&](const Send& s) { return call(s, IOCTL_NAND_ERASE_BLOCK, &block, 4, nullptr, 0); }, {}},
        {"write", [&](const Send& s) { return write(s, FLASH_OP_WRITE_SECTOR, nullptr, 0); }, {}},
        {"status past the last block: the scan reads there", [&](const Send& s) { return status(s, 8, 0, 4); }, {}},
        {"geometry with an input",
         [&](const Send& s) { return call(s, IOCTL_NAND_GET_INFO, &block, 4, info.data(), 16); },
         {"IOCTL_NAND_GET_INFO: an input buffer"}},
        {"geometry into 17 bytes",
         [&](const Send& s) { return call(s, IOCTL_NAND_GET_INFO, nullptr, 0, info.data(), 17); },
         {"IOCTL_NAND_GET_INFO: room for 17 bytes, not 16"}},
        {"geometry into 15 bytes",
         [&](const Send& s) { return call(s, IOCTL_NAND_GET_INFO, nullptr, 0, info.data(), 15); },
         {"IOCTL_NAND_GET_INFO: wrong buffers"}},
        {"status into 8 bytes", [&](const Send& s) { return status(s, 1, 0, 8); },
         {"IOCTL_NAND_GET_BLOCK_STATUS: room for 8 bytes, not 4"}},
        {"a status word not cleared", [&](const Send& s) { return status(s, 1, 1, 4); },
         {"IOCTL_NAND_GET_BLOCK_STATUS: the status word held 1"}},
        {"an erase with an output",
         [&](const Send& s) { return call(s, IOCTL_NAND_ERASE_BLOCK, &block, 4, &spare, 4); },
         {"IOCTL_NAND_ERASE_BLOCK: an output buffer"}},
        {"an erase past the last block",
         [&](const Send& s) {
             // Local to the lambda, which is enough as the request is answered before it returns.
             std::uint32_t past = 8;
             return call(s, IOCTL_NAND_ERASE_BLOCK, &past, 4, nullptr, 0);
         },
         {"IOCTL_NAND_ERASE_BLOCK: block 8 is past the flash's last block"}},
        {"a write with an output", [&](const Send& s) { return write(s, FLASH_OP_WRITE_SECTOR, &spare, 4); },
         {"IOCTL_NAND_WRITE_SECTOR: an output buffer"}},
        {"a write of another opcode", [&](const Send& s) { return write(s, FLASH_OP_ERASE_BLOCK, nullptr, 0); },
         {"IOCTL_NAND_WRITE_SECTOR: opcode 3"}},
        {"an unknown code", [&](const Send& s) { return call(s, IOCTL_NAND_GET_INFO + 8, &block, 4, nullptr, 0); },
         {"DeviceIoControl: unknown I/O control code 0x71fd8"}},
    };
    for (const Case& c : cases) Expect(c);
}

// A back end may have any geometry; one without sectors has no block a
// request could name, and the server refuses rather than divide by zero.
TEST_F(CheckedFlashServerTest, AFlashWithoutSectorsHasNoBlockToName) {
    // Changed after the servers were built; it takes effect because the server asks the back end
    // for its geometry when a request comes in.
    flash_.info.NbSectorPerBlock = 0;
    std::uint32_t word = 0;
    const FlashRequest status{FLASH_OP_GET_BLOCK_STATUS, 0, 0, Map(&word, 4), 0};
    // Sector 0 would begin block 0 on any flash with sectors, so the refusal here comes from the
    // geometry and not from the number.
    EXPECT_EQ(checked_.Kernel(IOCTL_HAL_NAND_REQUEST, &status, sizeof status, nullptr, 0).error,
              ERROR_INVALID_PARAMETER);
    const FlashRequest erase{FLASH_OP_ERASE_BLOCK, 0, 0, 0, 0};
    EXPECT_FALSE(checked_.Kernel(IOCTL_HAL_NAND_REQUEST, &erase, sizeof erase, nullptr, 0).served);
    EXPECT_EQ(faults_, (Lines{"GET_BLOCK_STATUS: sector 0 begins no block", "ERASE_BLOCK: sector 0 begins no block"}));
    // The refusal comes before the back end is asked for a status or an erase.
    EXPECT_EQ(flash_.asked, Lines{});
}

// What the back end is asked, and what the sender gets, by either route.
TEST_F(CheckedFlashServerTest, TheBackEndIsAskedForWhatTheRequestNames) {
    // Sector 12 is block 12 / 4 = 3. The 12 found in the word afterwards is the scripted status,
    // which only happens to equal the sector number.
    std::uint32_t word = 0;
    FlashRequest status{FLASH_OP_GET_BLOCK_STATUS, 12, 0, Map(&word, 4), 0};
    ASSERT_TRUE(server_.Kernel(IOCTL_HAL_NAND_REQUEST, &status, sizeof status, nullptr, 0).served);
    EXPECT_EQ(word, 12u);

    // With no status to give, both routes must report a read fault. The word is cleared again
    // first, as the successful request above filled it.
    flash_.status = std::nullopt;
    word = 0;
    EXPECT_EQ(server_.Kernel(IOCTL_HAL_NAND_REQUEST, &status, sizeof status, nullptr, 0).error, ERROR_READ_FAULT);
    std::uint32_t block = 5;
    std::uint32_t out = 0;
    EXPECT_EQ(server_.Driver(IOCTL_NAND_GET_BLOCK_STATUS, &block, 4, &out, 4).error, ERROR_READ_FAULT);

    std::vector<std::uint8_t> info(16, 0);
    // Address 0 for the data makes this a write of sector information alone: 2 sectors from sector
    // 8, with 2 * 8 = 16 information bytes.
    const FlashRequest mark{FLASH_OP_WRITE_SECTOR, 8, 2, 0, Map(info.data(), info.size())};
    ASSERT_TRUE(server_.Driver(IOCTL_NAND_WRITE_SECTOR, &mark, sizeof mark, nullptr, 0).served);
    // Block 3 appears twice because the failed request reached the back end too; block 5 came by
    // the driver route, which passes the number on undivided.
    EXPECT_EQ(flash_.asked, (Lines{"status 3", "status 3", "status 5", "write 8+2 data none info 16"}));
    // These requests went to server_ itself, so the wrapper had nothing to tell.
    EXPECT_EQ(faults_, Lines{});
}

}  // namespace
}  // namespace splash::board
