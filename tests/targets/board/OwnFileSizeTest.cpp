// The board's own small files are held to a size no board comes near: a
// larger one is refused before it is read, so that a huge file (a sparse one
// costs nothing to make) never has the programs fill the memory with it.
#include <gtest/gtest.h>

#include <functional>

#include "support/BoardTestSupport.h"
#include "targets/board/BoardConfig.h"
#include "targets/board/RegistryHive.h"

namespace splash::board {
namespace {

using namespace testing;

struct OwnFile {
    const char* name;
    std::uint64_t limit;
    const char* limitText;
    // The text that opens a valid file, before the padding that brings it to the limit.
    const char* start;
    std::function<void(const std::filesystem::path&)> load;
};

const OwnFile kOwnFiles[] = {
    {"board.json", kMaxConfigFileBytes, "1 MiB", "{}", [](const auto& file) { LoadBoardConfig(file); }},
    {"registry.reg", RegistryHive::kMaxFileBytes, "16 MiB", "REGEDIT4\n",
     [](const auto& file) { RegistryHive::Load(file); }},
};

TEST(OwnFileSizeTest, AFileOfTheLimitIsReadAndOneByteMoreIsRefusedNamingTheLimit) {
    for (const OwnFile& own : kOwnFiles) {
        SCOPED_TRACE(own.name);
        TempDir dir;
        const std::filesystem::path file = dir / own.name;
        std::string text = own.start;
        text.resize(static_cast<std::size_t>(own.limit), '\n');
        WriteText(file, text);
        EXPECT_NO_THROW(own.load(file));

        for (const std::uint64_t size : {own.limit + 1, std::uint64_t{8} << 30}) {
            std::filesystem::resize_file(file, size);
            try {
                own.load(file);
                ADD_FAILURE() << "a file of " << size << " bytes was read";
            } catch (const BoardError& error) {
                EXPECT_EQ(std::string(error.what()), os::PathText(file) + " is larger than " + own.limitText + " (" +
                                                         std::to_string(size) +
                                                         " bytes): no board's own file is that large");
            }
        }
    }
}

}  // namespace
}  // namespace splash::board
