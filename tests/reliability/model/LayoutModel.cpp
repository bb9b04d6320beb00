/*
 * Predicts what an update does to the flash and what it prints, without running it. PlanUpdate
 * builds the tables of bad and unread blocks, tries the refusals in order, and then lets Walk
 * record erases, marks and writes as a list of steps. The other functions replay that list:
 * ExpectedConsole as text, ExpectedBlock as bytes, BadAfterRun as bad marks, from which
 * BootLoaderBlocks follows the boot loader. The order of the steps therefore matters, and a change
 * to what Walk records changes all these predictions together.
 */
#include "LayoutModel.h"

#include <algorithm>
#include <cstdio>

#include "BootLoaderReader.h"
#include "RawImageFile.h"

namespace splash::reliability {

namespace {

bool Listed(const std::vector<std::uint32_t>& list, std::uint32_t block) {
    return std::find(list.begin(), list.end(), block) != list.end();
}

// A listed mark of value 0xFF is the same as an erased byte, so it does not make its block bad.
bool FactoryBad(const BoardCase& boardCase, std::uint32_t block) {
    return std::any_of(boardCase.factoryBad.begin(), boardCase.factoryBad.end(),
                       [block](const FactoryMark& mark) { return mark.block == block && mark.value != 0xFF; });
}

// The search starts after `block`, never at it, and gives nullopt when no good block is left.
std::optional<std::uint32_t> NextGood(const std::vector<bool>& bad, std::uint32_t block) {
    for (std::size_t next = std::size_t{block} + 1; next < bad.size(); ++next) {
        if (!bad[next]) return static_cast<std::uint32_t>(next);
    }
    return std::nullopt;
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
        case Outcome::UnreadAtStart: return "refused for an unread block at the start";
        case Outcome::TooLarge: return "refused as too large";
        case Outcome::Unshowable: return "refused as unshowable";
        case Outcome::Written: return "written";
        case Outcome::RanOut: return "ran out of blocks";
        case Outcome::WriteFailed: return "write failed";
        case Outcome::MarkFailed: return "bad mark refused";
    }
    return "?";
}

std::vector<bool> ScanTable(const BoardCase& boardCase) {
    const board::FlashGeometry& g = boardCase.config.flash;
    // The table has the size of the reserved region, not of the flash. With 131072 data bytes in a
    // block it has 1024 entries; a flash of 512 blocks leaves entries 512 to 1023 bad, and blocks
    // of a larger flash past the region have no entry.
    std::vector<bool> bad(static_cast<std::size_t>(kRegionBytes / g.DataBlockBytes()));
    for (std::uint32_t block = 0; block < bad.size(); ++block) {
        bad[block] = block >= g.blocks || Listed(boardCase.config.faults.status_fail, block) ||
                     FactoryBad(boardCase, block);
    }
    return bad;
}

std::optional<std::uint32_t> MapStart(const std::vector<bool>& bad, std::uint32_t logical) {
    // One oracle of the mapping for every test: the boot loader's reader's.
    return testing::BootLoaderStartBlock(bad, logical);
}

namespace {

// The writer at work, one block at a time, recording each step.
class Walk {
public:
    // Both arguments are kept by reference, so the case and the plan must outlive the walk.
    Walk(const BoardCase& boardCase, Plan& plan) : faults_(boardCase.config.faults), plan_(plan) {}

    // The mark on a block to be passed over; false when the flash refuses it.
    bool Mark(std::uint32_t block) {
        // The same list decides marks and picture writes, so a block that refuses writes cannot be
        // marked either, and needing to mark it ends the run.
        if (Listed(faults_.write_fail, block)) return Stop(Step::Kind::MarkFailed, block, Outcome::MarkFailed);
        plan_.steps.push_back({Step::Kind::Marked, block});
        return true;
    }

    // On from `block` to the next block the scan found usable, marking the
    // unread blocks passed on the way.
    bool MoveOn(std::uint32_t& block) {
        for (std::size_t next = std::size_t{block} + 1; next < plan_.tableBad.size(); ++next) {
            const auto candidate = static_cast<std::uint32_t>(next);
            if (!plan_.tableBad[next]) {
                block = candidate;
                return true;
            }
            // An unread block may carry no mark in the image, and the boot loader would then take
            // it for part of the picture. Going on from 16 with 17 factory-bad, 18 unread and 19
            // good passes 17 without a step, marks 18 and sets `block` to 19.
            if (plan_.tableUnread[next] && !Mark(candidate)) return false;
        }
        // The step names the block the search left from, since `block` is still unchanged. Marks
        // made on the way stay in the plan.
        return Stop(Step::Kind::NoGoodBlock, block, Outcome::RanOut);
    }

    // Erases `block`, or the next one that erases.
    bool Erase(std::uint32_t& block) {
        // If good blocks 20 and 21 both fail to erase, the steps are EraseFailed and Marked for
        // 20, the same for 21, then Erased for 22 if that one is good. The caller's `block` ends
        // up as 22.
        while (Listed(faults_.erase_fail, block)) {
            plan_.steps.push_back({Step::Kind::EraseFailed, block});
            if (!Mark(block) || !MoveOn(block)) return false;
        }
        plan_.steps.push_back({Step::Kind::Erased, block});
        return true;
    }

    bool Write(std::uint32_t block, std::uint32_t piece) {
        // Unlike a failed erase, a failed write does not go on to another block but ends the run.
        if (Listed(faults_.write_fail, block)) return Stop(Step::Kind::WriteFailed, block, Outcome::WriteFailed);
        plan_.steps.push_back({Step::Kind::Written, block, piece});
        return true;
    }

private:
    bool Stop(Step::Kind kind, std::uint32_t block, Outcome outcome) {
        // Overwrites the provisional Written outcome and returns false, so that callers can pass
        // the stop straight up.
        plan_.steps.push_back({kind, block});
        plan_.outcome = outcome;
        return false;
    }

    const board::FaultConfig& faults_;
    Plan& plan_;
};

}  // namespace

// The refusals come before any step is recorded, so a refused plan has no steps and the image is
// expected to stay as it was.
Plan PlanUpdate(const BoardCase& boardCase, std::uint64_t size) {
    const board::BoardConfig& config = boardCase.config;
    Plan plan;
    plan.blockBytes = config.flash.DataBlockBytes();
    plan.reservedBlocks = static_cast<std::uint32_t>(kRegionBytes / plan.blockBytes);
    plan.logicalStart = static_cast<std::uint32_t>(kSplashBytes / plan.blockBytes);
    plan.tableBad = ScanTable(boardCase);
    plan.tableUnread.assign(plan.reservedBlocks, false);
    // Blocks past the flash's end are bad in the other table but stay not unread here, which keeps
    // MoveOn from marking blocks that do not exist.
    for (std::uint32_t block = 0; block < plan.reservedBlocks && block < config.flash.blocks; ++block) {
        plan.tableUnread[block] = Listed(config.faults.status_fail, block);
    }
    plan.size = size;
    plan.start = MapStart(plan.tableBad, plan.logicalStart);
    if (!plan.start) {
        plan.outcome = Outcome::StartUnmapped;
        return plan;
    }
    // The boot loader's mapping depends on the blocks up to the start. An unread one among them
    // counts as bad here but may look good to the boot loader, which would then begin elsewhere.
    // The lowest such block is the one reported.
    for (std::uint32_t block = 0; block <= *plan.start; ++block) {
        if (plan.tableUnread[block]) {
            plan.unreadAtStart = block;
            plan.outcome = Outcome::UnreadAtStart;
            return plan;
        }
    }
    // Counts good blocks from the start block itself to the region's end: start 16 of 1024 with 3
    // bad ones behind it leaves 1005 blocks. Blocks that later fail to erase are not foreseen, so
    // a picture that fits can still run out. A size equal to the room is accepted.
    const auto usable = std::count(plan.tableBad.begin() + *plan.start, plan.tableBad.end(), false);
    plan.room = static_cast<std::uint64_t>(usable) * plan.blockBytes;
    if (size > plan.room) {
        plan.outcome = Outcome::TooLarge;
        return plan;
    }
    // The boot loader finds "BM" at the start and reads the length after it;
    // an empty picture has no "BM" either.
    plan.headerStart = PictureStart(boardCase, size, 6);
    const std::vector<std::uint8_t>& h = plan.headerStart;
    plan.noBm = h.size() < 2 || h[0] != 'B' || h[1] != 'M';
    if (!plan.noBm && h.size() == 6) {
        // The length is little-endian: bytes 36 10 00 00 in hex give 0x1036, or 4150. Widening
        // before the shift keeps a top byte of 0x80 or more from overflowing a signed int.
        plan.headerLength = std::uint32_t{h[2]} + (std::uint32_t{h[3]} << 8) + (std::uint32_t{h[4]} << 16) +
                            (std::uint32_t{h[5]} << 24);
    }
    if (plan.noBm || h.size() < 6 || plan.headerLength < 54 || plan.headerLength > size) {
        plan.outcome = Outcome::Unshowable;
        return plan;
    }
    plan.outcome = Outcome::Written;
    // Rounds up: 200000 bytes in blocks of 131072 make 2 pieces. The size is at least 54 here, so
    // there is at least one piece.
    const auto pieces = static_cast<std::uint32_t>((size + plan.blockBytes - 1) / plan.blockBytes);

    // The header's block is erased first and written last.
    Walk walk(boardCase, plan);
    // Erase may move this to a later block, and the final write must go to the block it reached.
    // Because that write comes last, a run that stops after the header's erase leaves no "BM" for
    // the boot loader to find.
    std::uint32_t header = *plan.start;
    if (!walk.Erase(header)) return plan;
    plan.pieceBlocks.push_back(header);
    std::uint32_t block = header;
    for (std::uint32_t piece = 1; piece < pieces; ++piece) {
        // `block` carries on from the previous piece, and Erase may advance it again, so it is
        // added to pieceBlocks only once the write has succeeded. The index in pieceBlocks is the
        // piece number.
        if (!walk.MoveOn(block) || !walk.Erase(block) || !walk.Write(block, piece)) return plan;
        plan.pieceBlocks.push_back(block);
    }
    // The result can be ignored, as a failed write has already set the plan's outcome.
    walk.Write(header, 0);
    return plan;
}

std::vector<bool> BadAfterRun(const BoardCase& boardCase, const Plan& plan) {
    std::vector<bool> bad(plan.reservedBlocks);
    for (std::uint32_t block = 0; block < bad.size(); ++block) {
        // Unlike ScanTable this leaves out blocks whose status cannot be read: they count as bad
        // only through a factory mark or a mark made during the run.
        bad[block] = block >= boardCase.config.flash.blocks || FactoryBad(boardCase, block);
    }
    for (const Step& step : plan.steps) {
        if (step.kind == Step::Kind::Marked) bad[step.block] = true;
    }
    return bad;
}

std::vector<std::uint32_t> BootLoaderBlocks(const BoardCase& boardCase, const Plan& plan) {
    const std::vector<bool> bad = BadAfterRun(boardCase, plan);
    std::vector<std::uint32_t> blocks;
    std::optional<std::uint32_t> block = MapStart(bad, plan.logicalStart);
    // Stops after as many blocks as the picture has pieces, or earlier if the good ones run out,
    // in which case the list is shorter.
    while (block && blocks.size() < plan.pieceBlocks.size()) {
        blocks.push_back(*block);
        block = NextGood(bad, *block);
    }
    return blocks;
}

// The console is compared byte by byte, so the mix of \r\n and \n endings is part of what is
// expected.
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
    // The table also holds blocks past the flash's end, so a flash smaller than the region prints
    // a line for each missing block and counts it as bad.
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
    } else if (plan.outcome == Outcome::UnreadAtStart) {
        out += "Nand_UpdateSplash: status of block[" + Decimal(*plan.unreadAtStart) +
               "] could not be read, the boot loader would not find the picture at block[" + Decimal(*plan.start) +
               "]!\n";
    } else if (plan.outcome == Outcome::TooLarge) {
        out += "Nand_UpdateSplash: size of " + path + " = " + Decimal(plan.size) + " bytes, but only " +
               Decimal(plan.room) + " bytes are left in the reserved region!\n";
    } else if (plan.outcome == Outcome::Unshowable) {
        const std::string showNot = ", the boot loader would not show it!\n";
        // The tests follow PlanUpdate's order: headerLength means something only once "BM" and all
        // six bytes are there, and the last branch is left for a length beyond the file.
        if (plan.noBm) {
            out += "Nand_UpdateSplash: " + path + " does not begin with BM" + showNot;
        } else if (plan.headerStart.size() < 6) {
            out += "Nand_UpdateSplash: " + path + " ends within its BMP header" + showNot;
        } else if (plan.headerLength < 54) {
            out += "Nand_UpdateSplash: the BMP header of " + path + " gives a length of " +
                   Decimal(plan.headerLength) + " bytes, less than a BMP header" + showNot;
        } else {
            out += "Nand_UpdateSplash: the BMP header of " + path + " gives a length of " +
                   Decimal(plan.headerLength) + " bytes, but the file holds " + Decimal(plan.size) + " bytes" +
                   showNot;
        }
    } else {
        // No newline follows this, so three written pieces give "update->###" and a failure
        // message continues the same line. The newline is added only after a success.
        out += "update->";
        for (const Step& step : plan.steps) {
            const std::string block = Decimal(step.block);
            switch (step.kind) {
                case Step::Kind::EraseFailed: out += "Nand_UpdateSplash: erase block[" + block + "] failed!\n"; break;
                case Step::Kind::MarkFailed: out += "Nand_UpdateSplash: mark block[" + block + "] as bad failed!\n"; break;
                case Step::Kind::Marked:
                case Step::Kind::Erased: break;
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
    // A NoGoodBlock step only names the block the search left from and changes nothing in it.
    return std::any_of(plan.steps.begin(), plan.steps.end(),
                       [block](const Step& step) { return step.block == block && step.kind != Step::Kind::NoGoodBlock; });
}

std::vector<std::uint8_t> ExpectedBlock(const BoardCase& boardCase, const Plan& plan, std::uint32_t block,
                                        std::vector<std::uint8_t> before,
                                        const std::vector<std::uint8_t>& picture) {
    const testing::TestGeometry g = boardCase.Geometry();
    // Steps are replayed in order on the copy of the old contents, so a write lands on what the
    // erase before it left.
    for (const Step& step : plan.steps) {
        if (step.block != block) continue;
        switch (step.kind) {
            case Step::Kind::Marked:
                // Only this byte changes: a block marked after a failed erase keeps its old
                // contents.
                before[SectorSpareOffset(g, 0) + 5] = 0x00;
                break;
            case Step::Kind::Erased:
                std::fill(before.begin(), before.end(), std::uint8_t{0xFF});
                break;
            case Step::Kind::Written: {
                const std::size_t from = std::size_t{step.piece} * plan.blockBytes;
                for (std::uint32_t sector = 0; sector < g.sectorsPerBlock; ++sector) {
                    // With sectors of 2048 and blocks of 131072, sector 2 of piece 1 begins at
                    // picture byte 135168. A picture of 136000 bytes puts 832 bytes there, and the
                    // rest of the sector stays 0xFF from the erase.
                    const std::size_t at = from + std::size_t{sector} * g.sectorBytes;
                    if (at < picture.size()) {
                        const std::size_t bytes = std::min<std::size_t>(g.sectorBytes, picture.size() - at);
                        std::copy_n(picture.begin() + static_cast<std::ptrdiff_t>(at), bytes,
                                    before.begin() + static_cast<std::ptrdiff_t>(SectorDataOffset(g, sector)));
                    }
                    // Set outside the size test, because sectors past the picture's end get it
                    // too; PictureBlockLayout checks for it in each sector.
                    before[SectorSpareOffset(g, sector) + 4] = 0xFC;
                }
                break;
            }
            // Failed operations are expected to leave the block's bytes as they were.
            case Step::Kind::EraseFailed:
            case Step::Kind::MarkFailed:
            case Step::Kind::WriteFailed:
            case Step::Kind::NoGoodBlock:
                break;
        }
    }
    return before;
}

}  // namespace splash::reliability
