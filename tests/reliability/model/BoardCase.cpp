#include "BoardCase.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "RawImageFile.h"
#include "targets/board/BoardLocation.h"

namespace splash::reliability {

namespace {

std::vector<std::uint32_t> Sorted(std::set<std::uint32_t> blocks) {
    return {blocks.begin(), blocks.end()};
}

// Blocks near the splash start, where a fault decides where pieces go, and
// now and then anywhere on the flash.
std::set<std::uint32_t> DrawBlocks(Rng& rng, std::uint32_t count, std::uint32_t windowFirst,
                                   std::uint32_t windowEnd, std::uint32_t flashBlocks) {
    std::set<std::uint32_t> blocks;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (windowFirst < windowEnd && !rng.Percent(15)) {
            blocks.insert(static_cast<std::uint32_t>(rng.Between(windowFirst, windowEnd - 1)));
        } else {
            blocks.insert(static_cast<std::uint32_t>(rng.Below(flashBlocks)));
        }
    }
    return blocks;
}

std::string List(const std::vector<std::uint32_t>& blocks) {
    std::string text = "[";
    for (std::size_t i = 0; i < blocks.size(); ++i) text += (i ? "," : "") + std::to_string(blocks[i]);
    return text + "]";
}

}  // namespace

const char* SizeKindName(SizeKind kind) {
    switch (kind) {
        case SizeKind::Empty: return "empty";
        case SizeKind::OneByte: return "one byte";
        case SizeKind::BlockLessOne: return "a block less one";
        case SizeKind::Block: return "a block";
        case SizeKind::BlockPlusOne: return "a block plus one";
        case SizeKind::SeveralBlocks: return "several blocks";
        case SizeKind::RoomExactly: return "the room exactly";
        case SizeKind::RoomPlusOne: return "the room plus one";
    }
    return "?";
}

const char* HeaderKindName(HeaderKind kind) {
    switch (kind) {
        case HeaderKind::Showable: return "showable";
        case HeaderKind::NotBm: return "no BM";
        case HeaderKind::LengthBelowHeaders: return "length below 54";
        case HeaderKind::LengthBeyondFile: return "length beyond the file";
    }
    return "?";
}

testing::TestGeometry BoardCase::Geometry() const {
    return testing::TestGeometry{config.flash.blocks, config.flash.sectors_per_block,
                                 config.flash.sector_bytes, config.flash.spare_bytes};
}

std::string BoardCase::Describe() const {
    const board::FlashGeometry& g = config.flash;
    std::ostringstream text;
    text << g.blocks << " blocks x " << g.sectors_per_block << " sectors x (" << g.sector_bytes << " + "
         << g.spare_bytes << "), " << (config.kernel_route ? "kernel" : "driver") << " route, factory bad [";
    for (std::size_t i = 0; i < factoryBad.size(); ++i) {
        text << (i ? "," : "") << factoryBad[i].block << "=" << int{factoryBad[i].value};
    }
    text << "], erase_fail " << List(config.faults.erase_fail) << ", write_fail "
         << List(config.faults.write_fail) << ", status_fail " << List(config.faults.status_fail)
         << ", old content " << List(oldContent) << ", picture: " << SizeKindName(sizeKind);
    if (sizeKind == SizeKind::SeveralBlocks) text << " (" << severalBlocks << " + " << severalTail << ")";
    text << ", header " << HeaderKindName(headerKind);
    text << ", content seed " << contentSeed;
    return text.str();
}

BoardCase RandomCase(Rng& rng) {
    BoardCase boardCase;
    board::FlashGeometry& g = boardCase.config.flash;
    g.sector_bytes = static_cast<std::uint32_t>(rng.Pick(std::vector<std::uint64_t>{512, 2048, 4096}));
    g.sectors_per_block = static_cast<std::uint32_t>(rng.Pick(std::vector<std::uint64_t>{32, 64, 128}));
    g.spare_bytes = static_cast<std::uint32_t>(rng.Pick(std::vector<std::uint64_t>{8, 16, 64, g.sector_bytes / 32}));
    const std::uint32_t blockBytes = g.sector_bytes * g.sectors_per_block;
    const auto reserved = static_cast<std::uint32_t>(kRegionBytes / blockBytes);
    const auto splash = static_cast<std::uint32_t>(kSplashBytes / blockBytes);

    // A flash at least as large as the reserved region makes an image of
    // over 128 MiB, so those are the few; most flashes end a little past the
    // splash start, and some before it.
    if (rng.Percent(6)) {
        g.blocks = reserved + static_cast<std::uint32_t>(rng.Below(3));
    } else {
        g.blocks = static_cast<std::uint32_t>(std::max<std::int64_t>(1, splash + rng.Between(-3, 40)));
    }
    boardCase.config.kernel_route = rng.Percent(50);

    const bool wholeFlash = g.blocks >= reserved;
    const std::uint32_t windowFirst = splash >= 3 ? splash - 3 : 0;
    const std::uint32_t windowEnd = std::min(g.blocks, splash + 24);
    const auto draw = [&](std::uint32_t count) {
        if (wholeFlash && rng.Percent(50)) return DrawBlocks(rng, count, 0, g.blocks, g.blocks);
        return DrawBlocks(rng, count, windowFirst, windowEnd, g.blocks);
    };

    std::set<std::uint32_t> bad = draw(static_cast<std::uint32_t>(rng.Below(4)));
    if (rng.Percent(10) && windowFirst < windowEnd) {
        // A run of bad blocks, as a worn patch of a real part shows.
        const auto first = static_cast<std::uint32_t>(rng.Between(windowFirst, windowEnd - 1));
        const auto length = static_cast<std::uint32_t>(rng.Between(2, 6));
        for (std::uint32_t b = first; b < std::min(g.blocks, first + length); ++b) bad.insert(b);
    }
    for (std::uint32_t block : bad) {
        // Mostly the usual 0x00, sometimes any other value but 0xFF.
        const auto value = rng.Percent(70) ? std::uint8_t{0} : static_cast<std::uint8_t>(rng.Below(255));
        boardCase.factoryBad.push_back({block, value});
    }
    if (rng.Percent(40)) boardCase.config.faults.erase_fail = Sorted(draw(static_cast<std::uint32_t>(rng.Between(1, 3))));
    if (rng.Percent(20)) boardCase.config.faults.write_fail = Sorted(draw(1));
    if (rng.Percent(15)) boardCase.config.faults.status_fail = Sorted(draw(static_cast<std::uint32_t>(rng.Between(1, 2))));

    const std::uint32_t oldEnd = std::min(g.blocks, splash + 20);
    for (std::uint32_t block = 0; block < oldEnd; ++block) {
        if (rng.Percent(25)) boardCase.oldContent.push_back(block);
    }
    boardCase.contentSeed = rng.Next();
    boardCase.sizeKind = static_cast<SizeKind>(rng.Below(kSizeKinds));
    boardCase.severalBlocks = static_cast<std::uint32_t>(rng.Between(2, 6));
    boardCase.severalTail = rng.Percent(30) ? 0 : static_cast<std::uint32_t>(rng.Between(1, blockBytes - 1));
    if (rng.Percent(12)) boardCase.headerKind = static_cast<HeaderKind>(rng.Between(1, kHeaderKinds - 1));
    return boardCase;
}

void LayDownBoard(const BoardCase& boardCase, const std::filesystem::path& dir) {
    board::CreateBoard(dir, boardCase.config, false);
    const testing::TestGeometry g = boardCase.Geometry();
    RawImageFile image(dir / board::kImageFileName, g, true);
    for (std::uint32_t block : boardCase.oldContent) {
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(g.rawBlockBytes()));
        FillPseudoRandom(raw.data(), raw.size(), boardCase.contentSeed ^ (0xB10Cull << 32) ^ block);
        // Old contents of a good block: its first sector carries no bad mark.
        raw[SectorSpareOffset(g, 0) + 5] = 0xFF;
        image.WriteBlock(block, raw);
    }
    for (const FactoryMark& mark : boardCase.factoryBad) {
        std::vector<std::uint8_t> raw = image.ReadBlock(mark.block);
        raw[SectorSpareOffset(g, 0) + 5] = mark.value;
        image.WriteBlock(mark.block, raw);
    }
}

std::uint64_t PictureSize(const BoardCase& boardCase, std::uint64_t room) {
    const std::uint64_t block = boardCase.Geometry().dataBlockBytes();
    switch (boardCase.sizeKind) {
        case SizeKind::Empty: return 0;
        case SizeKind::OneByte: return 1;
        case SizeKind::BlockLessOne: return block - 1;
        case SizeKind::Block: return block;
        case SizeKind::BlockPlusOne: return block + 1;
        case SizeKind::SeveralBlocks: return boardCase.severalBlocks * block + boardCase.severalTail;
        case SizeKind::RoomExactly: return room;
        case SizeKind::RoomPlusOne: return room + 1;
    }
    return 0;
}

namespace {

// Lays the case's header over the first bytes of a picture of `size` bytes,
// of which `start` holds the first start.size(). A showable length is mostly
// the file's size and now and then less: the bytes after it are stored too.
void LayHeader(const BoardCase& boardCase, std::uint64_t size, std::vector<std::uint8_t>& start) {
    const std::uint64_t seed = boardCase.contentSeed;
    std::uint64_t length = size;
    switch (boardCase.headerKind) {
        case HeaderKind::Showable:
            if (size > 54 && seed % 4 == 0) length = 54 + (seed >> 8) % (size - 54);
            break;
        case HeaderKind::NotBm:
            if (!start.empty()) start[0] = seed % 2 == 0 ? 0x89 : 'B';
            if (start.size() > 1 && seed % 2 == 1) start[1] = 'm';
            return;
        case HeaderKind::LengthBelowHeaders: length = (seed >> 8) % 54; break;
        case HeaderKind::LengthBeyondFile: length = size + 1 + (seed >> 8) % (0xFFFFFFFFull - size); break;
    }
    const std::uint8_t header[6] = {'B',
                                    'M',
                                    static_cast<std::uint8_t>(length),
                                    static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(length >> 16),
                                    static_cast<std::uint8_t>(length >> 24)};
    for (std::size_t i = 0; i < start.size() && i < sizeof header; ++i) start[i] = header[i];
}

}  // namespace

std::vector<std::uint8_t> PictureBytes(const BoardCase& boardCase, std::uint64_t size) {
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(size));
    FillPseudoRandom(picture.data(), picture.size(), boardCase.contentSeed);
    LayHeader(boardCase, size, picture);
    return picture;
}

std::vector<std::uint8_t> PictureStart(const BoardCase& boardCase, std::uint64_t size, std::size_t bytes) {
    std::vector<std::uint8_t> start(static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes)));
    FillPseudoRandom(start.data(), start.size(), boardCase.contentSeed);
    LayHeader(boardCase, size, start);
    return start;
}

}  // namespace splash::reliability
