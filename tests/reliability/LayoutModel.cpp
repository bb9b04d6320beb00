#include "LayoutModel.h"

#include <algorithm>
#include <cstdio>

#include "RawImageFile.h"

namespace splash::reliability {

namespace {

constexpr std::uint64_t kRegionBytes = 0x8000000;
constexpr std::uint64_t kSplashBytes = 0x200000;

bool Listed(const std::vector<std::uint32_t>& list, std::uint32_t block) {
    return std::find(list.begin(), list.end(), block) != list.end();
}

bool FactoryBad(const BoardCase& boardCase, std::uint32_t block) {
    return std::any_of(boardCase.factoryBad.begin(), boardCase.factoryBad.end(),
                       [block](const FactoryMark& mark) { return mark.block == block && mark.value != 0xFF; });
}

std::optional<std::uint32_t> NextGood(const std::vector<bool>& bad, std::uint32_t block) {
    for (std::size_t next = std::size_t{block} + 1; next < bad.size(); ++next) {
        if (!bad[next]) return static_cast<std::uint32_t>(next);
    }
    return std::nullopt;
}

// An erase-failed block keeps its bytes but for the bad mark, which lands
// only when the flash takes the one-sector write.
bool MarkLands(const BoardCase& boardCase, std::uint32_t block) {
    return !Listed(boardCase.config.faults.write_fail, block);
}

std::string Decimal(std::uint64_t value) { return std::to_string(value); }

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

}  // namespace

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::StartUnmapped: return "start unmapped";
        case Outcome::TooLarge: return "refused as too large";
        case Outcome::Written: return "written";
        case Outcome::RanOut: return "ran out of blocks";
        case Outcome::WriteFailed: return "write failed";
    }
    return "?";
}

std::vector<bool> ScanTable(const BoardCase& boardCase) {
    const board::FlashGeometry& g = boardCase.config.flash;
    std::vector<bool> bad(static_cast<std::size_t>(kRegionBytes / g.DataBlockBytes()));
    for (std::uint32_t block = 0; block < bad.size(); ++block) {
        bad[block] = block >= g.blocks || Listed(boardCase.config.faults.status_fail, block) ||
                     FactoryBad(boardCase, block);
    }
    return bad;
}

std::optional<std::uint32_t> MapStart(const std::vector<bool>& bad, std::uint32_t logical) {
    if (logical >= bad.size()) return std::nullopt;
    const auto below = static_cast<std::size_t>(
        std::count(bad.begin(), bad.begin() + static_cast<std::ptrdiff_t>(logical) + 1, true));
    std::size_t candidate = logical + below;
    while (candidate < bad.size() && bad[candidate]) ++candidate;
    if (candidate >= bad.size()) return std::nullopt;
    return static_cast<std::uint32_t>(candidate);
}

Plan PlanUpdate(const BoardCase& boardCase, std::uint64_t size) {
    const board::FaultConfig& faults = boardCase.config.faults;
    Plan plan;
    plan.blockBytes = boardCase.config.flash.DataBlockBytes();
    plan.reservedBlocks = static_cast<std::uint32_t>(kRegionBytes / plan.blockBytes);
    plan.logicalStart = static_cast<std::uint32_t>(kSplashBytes / plan.blockBytes);
    plan.tableBad = ScanTable(boardCase);
    plan.size = size;
    plan.start = MapStart(plan.tableBad, plan.logicalStart);
    if (!plan.start) {
        plan.outcome = Outcome::StartUnmapped;
        return plan;
    }
    const auto usable = std::count(plan.tableBad.begin() + *plan.start, plan.tableBad.end(), false);
    plan.room = static_cast<std::uint64_t>(usable) * plan.blockBytes;
    if (size > plan.room) {
        plan.outcome = Outcome::TooLarge;
        return plan;
    }
    plan.outcome = Outcome::Written;
    const std::uint64_t pieces = (size + plan.blockBytes - 1) / plan.blockBytes;
    std::uint32_t block = *plan.start;
    while (plan.pieceBlocks.size() < pieces) {
        while (Listed(faults.erase_fail, block)) {
            plan.steps.push_back({Step::Kind::EraseFailed, block});
            const std::optional<std::uint32_t> next = NextGood(plan.tableBad, block);
            if (!next) {
                plan.steps.push_back({Step::Kind::NoGoodBlock, block});
                plan.outcome = Outcome::RanOut;
                return plan;
            }
            block = *next;
        }
        if (Listed(faults.write_fail, block)) {
            plan.steps.push_back({Step::Kind::WriteFailed, block});
            plan.outcome = Outcome::WriteFailed;
            return plan;
        }
        plan.steps.push_back({Step::Kind::Written, block});
        plan.pieceBlocks.push_back(block);
        if (plan.pieceBlocks.size() == pieces) break;
        const std::optional<std::uint32_t> next = NextGood(plan.tableBad, block);
        if (!next) {
            plan.steps.push_back({Step::Kind::NoGoodBlock, block});
            plan.outcome = Outcome::RanOut;
            return plan;
        }
        block = *next;
    }
    return plan;
}

std::vector<bool> BadAfterRun(const BoardCase& boardCase, const Plan& plan) {
    std::vector<bool> bad(plan.reservedBlocks);
    for (std::uint32_t block = 0; block < bad.size(); ++block) {
        bad[block] = block >= boardCase.config.flash.blocks || FactoryBad(boardCase, block);
    }
    for (const Step& step : plan.steps) {
        if (step.kind == Step::Kind::EraseFailed && MarkLands(boardCase, step.block)) bad[step.block] = true;
    }
    return bad;
}

std::vector<std::uint32_t> BootLoaderBlocks(const BoardCase& boardCase, const Plan& plan) {
    const std::vector<bool> bad = BadAfterRun(boardCase, plan);
    std::vector<std::uint32_t> blocks;
    std::optional<std::uint32_t> block = MapStart(bad, plan.logicalStart);
    while (block && blocks.size() < plan.pieceBlocks.size()) {
        blocks.push_back(*block);
        block = NextGood(bad, *block);
    }
    return blocks;
}

std::string ExpectedConsole(const BoardCase& boardCase, const Plan& plan, const std::string& path) {
    const board::BoardConfig& c = boardCase.config;
    std::string out;
    if (!c.kernel_route) {
        out += "OpenNandDriver: device name of store NANDFS is " + c.nand_device + "\n";
        out += "OpenNandDriver: Open device file " + c.nand_device + " 0x" + kHandlePlaceholder + "\n";
    }
    out += "FMD_GetInfo: Get NandFlash Info successfully\r\n";
    out += "Nand_Init: NbBytePerSector = " + Decimal(c.flash.sector_bytes) + "\n";
    out += "Nand_Init: NbSectorPerBlock = " + Decimal(c.flash.sectors_per_block) + "\n";
    out += "Nand_Init: NbBytePerBlock = 0x" + Hex(plan.blockBytes) + "\n";
    out += "Nand_Init: NbBlock = " + Decimal(c.flash.blocks) + "\n";
    std::uint32_t badCount = 0;
    for (std::uint32_t block = 0; block < plan.tableBad.size(); ++block) {
        if (!plan.tableBad[block]) continue;
        out += "Nand_Init: block[" + Decimal(block) + "] was marked as bad block.\r\n";
        ++badCount;
    }
    out += "Nand_Init: " + Decimal(plan.reservedBlocks) + " reserved blocks with " + Decimal(badCount) +
           " bad blocks.\r\n";
    out += "start to update splash...\n";
    out += "Nand_UpdateSplash: size of " + path + " = " + Decimal(plan.size) + " bytes\n";

    if (plan.outcome == Outcome::StartUnmapped) {
        out += "Nand_UpdateSplash: can not find a good block for block[" + Decimal(plan.logicalStart) + "]!\n";
    } else if (plan.outcome == Outcome::TooLarge) {
        out += "Nand_UpdateSplash: size of " + path + " = " + Decimal(plan.size) + " bytes, but only " +
               Decimal(plan.room) + " bytes are left in the reserved region!\n";
    } else {
        out += "update->";
        for (const Step& step : plan.steps) {
            const std::string block = Decimal(step.block);
            switch (step.kind) {
                case Step::Kind::EraseFailed: out += "Nand_UpdateSplash: erase block[" + block + "] failed!\n"; break;
                case Step::Kind::Written: out += "#"; break;
                case Step::Kind::WriteFailed: out += "Nand_UpdateSplash: write block[" + block + "] failed!\n"; break;
                case Step::Kind::NoGoodBlock: out += "Nand_UpdateSplash: no good block for block[" + block + "]!\n"; break;
            }
        }
        if (plan.Succeeds()) out += "\n";
    }
    out += plan.Succeeds() ? "Update is done, reset the system please.\n" : "splash upadte failed!\n";
    return out;
}

bool Touched(const Plan& plan, std::uint32_t block) {
    return std::any_of(plan.steps.begin(), plan.steps.end(),
                       [block](const Step& step) { return step.block == block && step.kind != Step::Kind::NoGoodBlock; });
}

std::vector<std::uint8_t> ExpectedBlock(const BoardCase& boardCase, const Plan& plan, std::uint32_t block,
                                        std::vector<std::uint8_t> before,
                                        const std::vector<std::uint8_t>& picture) {
    const testing::TestGeometry g = boardCase.Geometry();
    std::size_t piece = 0;
    for (const Step& step : plan.steps) {
        if (step.kind == Step::Kind::Written && step.block != block) ++piece;
        if (step.block != block) continue;
        switch (step.kind) {
            case Step::Kind::EraseFailed:
                if (MarkLands(boardCase, block)) before[SectorSpareOffset(g, 0) + 5] = 0x00;
                break;
            case Step::Kind::WriteFailed:
                std::fill(before.begin(), before.end(), std::uint8_t{0xFF});
                break;
            case Step::Kind::Written: {
                std::fill(before.begin(), before.end(), std::uint8_t{0xFF});
                const std::size_t from = piece * plan.blockBytes;
                for (std::uint32_t sector = 0; sector < g.sectorsPerBlock; ++sector) {
                    const std::size_t at = from + std::size_t{sector} * g.sectorBytes;
                    for (std::size_t i = 0; i < g.sectorBytes && at + i < picture.size(); ++i) {
                        before[SectorDataOffset(g, sector) + i] = picture[at + i];
                    }
                    before[SectorSpareOffset(g, sector) + 4] = 0xFC;
                }
                break;
            }
            case Step::Kind::NoGoodBlock:
                break;
        }
    }
    return before;
}

}  // namespace splash::reliability
