#include "VerifyCommand.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "BoardAccess.h"
#include "BoardFactsText.h"
#include "JsonOutput.h"
#include "PictureFacts.h"
#include "SplashReader.h"
#include "os/HostFile.h"

namespace splash::tool {

namespace {

// What the writer gives every sector of a picture block: reserved and read-only.
constexpr std::array<std::uint8_t, sizeof(SectorInfo)> kWrittenSectorInfo = {0xFF, 0xFF, 0xFF, 0xFF,
                                                                             0xFC, 0xFF, 0xFF, 0xFF};

std::string HexByte(std::uint8_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << std::setw(2) << std::setfill('0') << unsigned{value};
    return text.str();
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
    std::ostringstream text;
    text << std::hex << std::uppercase << std::setfill('0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text << (i == 0 ? "" : " ") << std::setw(2) << unsigned{bytes[i]};
    }
    return text.str();
}

// One way in which the splash is not the file: the line that says it, and
// the same facts for a script, under their own keys.
struct Difference {
    Difference(std::string text, Json facts) : text(std::move(text)), facts(std::move(facts)) {}

    std::string text;
    Json facts;        // "kind" first
    std::string note;  // a line more for a person, below the text
};

// Collects the differences; only the first of each kind is described.
class Comparison {
public:
    explicit Comparison(std::istream& file) : file_(file) {}

    void Piece(const SplashPiece& piece) {
        ComparePicture(piece);
        CheckSectorInfo(piece);
        CheckFill(piece);
    }

    void Length(std::uint64_t boardLength, std::uint64_t fileLength) {
        if (boardLength == fileLength) return;
        differences_.push_back({"length: the boot loader reads " + std::to_string(boardLength) +
                                    " bytes, the file has " + std::to_string(fileLength),
                                {{"kind", "length"}, {"flash", boardLength}, {"file", fileLength}}});
    }

    void Finish() {
        if (badSectors_ == 0) return;
        Difference& first = differences_[sectorInfoAt_];
        first.facts["sectors"] = badSectors_;
        if (badSectors_ > 1) {
            first.note = "(" + std::to_string(badSectors_ - 1) + " more " +
                         (badSectors_ == 2 ? "sector" : "sectors") + " with other sector information)";
        }
    }

    const std::vector<Difference>& differences() const { return differences_; }

private:
    void ComparePicture(const SplashPiece& piece) {
        if (foundData_) return;
        buffer_.resize(piece.picture.size());
        file_.read(reinterpret_cast<char*>(buffer_.data()),
                   static_cast<std::streamsize>(buffer_.size()));
        const auto got = static_cast<std::size_t>(file_.gcount());
        const std::size_t same = std::min(got, piece.picture.size());
        for (std::size_t i = 0; i < same; ++i) {
            if (buffer_[i] != piece.picture[i]) {
                foundData_ = true;
                const std::uint64_t offset = piece.offset + i;
                differences_.push_back({"first difference at offset " + NumberWithHex(offset) + ", block " +
                                            std::to_string(piece.block) + " byte " + std::to_string(i) +
                                            ": the flash holds " + HexByte(piece.picture[i]) + ", the file " +
                                            HexByte(buffer_[i]),
                                        {{"kind", "data"},
                                         {"offset", offset},
                                         {"block", piece.block},
                                         {"byte", i},
                                         {"flash", piece.picture[i]},
                                         {"file", buffer_[i]}}});
                return;
            }
        }
        if (got < piece.picture.size()) {
            foundData_ = true;  // the length line says the rest
        }
    }

    void CheckSectorInfo(const SplashPiece& piece) {
        for (std::size_t sector = 0; sector < piece.sectorInfo.size(); ++sector) {
            std::array<std::uint8_t, sizeof(SectorInfo)> bytes;
            std::memcpy(bytes.data(), &piece.sectorInfo[sector], bytes.size());
            if (bytes == kWrittenSectorInfo) continue;
            if (badSectors_++ == 0) {
                sectorInfoAt_ = differences_.size();
                differences_.push_back({"block " + std::to_string(piece.block) + " sector " + std::to_string(sector) +
                                            ": sector information " + HexBytes(bytes) + ", not " +
                                            HexBytes(kWrittenSectorInfo),
                                        {{"kind", "sector_info"},
                                         {"block", piece.block},
                                         {"sector", sector},
                                         {"flash", HexBytes(bytes)},
                                         {"expected", HexBytes(kWrittenSectorInfo)}}});
            }
        }
    }

    void CheckFill(const SplashPiece& piece) {
        for (std::size_t i = piece.picture.size(); i < piece.blockData.size(); ++i) {
            if (piece.blockData[i] != 0xFF) {
                differences_.push_back({"block " + std::to_string(piece.block) + ": the fill after the picture holds " +
                                            HexByte(piece.blockData[i]) + " at byte " + std::to_string(i) +
                                            " of the block, not 0xff",
                                        {{"kind", "fill"},
                                         {"block", piece.block},
                                         {"byte", i},
                                         {"flash", piece.blockData[i]}}});
                return;
            }
        }
    }

    std::istream& file_;
    std::vector<std::uint8_t> buffer_;
    std::vector<Difference> differences_;
    bool foundData_ = false;
    std::uint64_t badSectors_ = 0;
    std::size_t sectorInfoAt_ = 0;  // the difference that tells of the first such sector
};

void PrintVerifyJson(const std::string& name, const PictureFacts& picture, const std::vector<Difference>& differences) {
    Json list = Json::array();
    for (const Difference& difference : differences) {
        Json entry = difference.facts;
        entry["text"] = difference.text;
        list.push_back(entry);
    }
    PrintJson({{"file", name}, {"matches", differences.empty()}, {"picture", PictureJson(picture)}, {"differences", list}});
}

int RunVerify(const GlobalOptions& global, const std::string& name, bool json) {
    std::error_code error;
    const std::filesystem::path path = os::PathFromText(name);
    if (!std::filesystem::is_regular_file(path, error)) {
        throw UsageError("cannot read " + name + ": " +
                         (error ? error.message() : std::string("not a regular file")));
    }
    const std::uint64_t fileLength = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || !file) throw UsageError("cannot read " + name);

    const OpenBoard board(LocateBoard(global), board::NandImage::Access::ReadOnly);
    const PictureFacts picture = FindPicture(board.flash());
    if (!picture.location) {
        if (json) {
            PrintVerifyJson(name, picture, {Difference(picture.whyNone, {{"kind", "no_picture"}})});
        } else {
            std::cout << name << " differs from the splash: " << picture.whyNone << "\n";
        }
        return kExitDiffers;
    }
    const SplashLocation& splash = *picture.location;

    Comparison comparison(file);
    ForEachSplashPiece(board.flash(), splash,
                       [&comparison](const SplashPiece& piece) { comparison.Piece(piece); });
    comparison.Length(splash.length, fileLength);
    comparison.Finish();
    const std::vector<Difference>& differences = comparison.differences();

    if (json) {
        PrintVerifyJson(name, picture, differences);
    } else if (differences.empty()) {
        std::cout << name << " matches the splash: " << CountText(splash.length, "byte", "bytes") << " in "
                  << CountText(splash.blocks.size(), "block", "blocks") << " (" << BlockRunsText(splash.blocks)
                  << ")\n";
    } else {
        std::cout << name << " differs from the splash that starts at block " << splash.startBlock << ":\n";
        for (const Difference& difference : differences) {
            std::cout << "  " << difference.text << "\n";
            if (!difference.note.empty()) std::cout << "    " << difference.note << "\n";
        }
    }
    return differences.empty() ? kExitSuccess : kExitDiffers;
}

}  // namespace

Command AddVerifyCommand(CommandLine& root, const GlobalOptions& global) {
    auto json = std::make_shared<bool>(false);
    Command command = FileCommand(
        root, "verify",
        "Exit 0 only when the boot loader would read exactly FILE and the splash blocks are as "
        "the writer leaves them: every sector's information FF FF FF FF FC FF FF FF, the last "
        "block filled with 0xFF after the picture. Otherwise say what differs and exit 1.",
        "FILE", "the picture the splash should hold",
        [&global, json](const std::string& file) { return RunVerify(global, file, *json); });
    command.subcommand.Flag("--json", *json, kJsonFlagHelp);
    return command;
}

}  // namespace splash::tool
