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
#include "BoardText.h"
#include "SplashReader.h"
#include "board/HostFile.h"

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
        lines_.push_back("length: the boot loader reads " + std::to_string(boardLength) +
                         " bytes, the file has " + std::to_string(fileLength));
    }

    void Finish() {
        if (badSectors_ > 1) {
            lines_.push_back("  (" + std::to_string(badSectors_ - 1) +
                             " more sectors with other sector information)");
        }
    }

    const std::vector<std::string>& lines() const { return lines_; }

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
                lines_.push_back("first difference at offset " + NumberWithHex(offset) + ", block " +
                                 std::to_string(piece.block) + " byte " + std::to_string(i) +
                                 ": the flash holds " + HexByte(piece.picture[i]) + ", the file " +
                                 HexByte(buffer_[i]));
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
                lines_.push_back("block " + std::to_string(piece.block) + " sector " + std::to_string(sector) +
                                 ": sector information " + HexBytes(bytes) + ", not " +
                                 HexBytes(kWrittenSectorInfo));
            }
        }
    }

    void CheckFill(const SplashPiece& piece) {
        for (std::size_t i = piece.picture.size(); i < piece.blockData.size(); ++i) {
            if (piece.blockData[i] != 0xFF) {
                lines_.push_back("block " + std::to_string(piece.block) +
                                 ": the fill after the picture holds " + HexByte(piece.blockData[i]) +
                                 " at byte " + std::to_string(i) + " of the block, not 0xff");
                return;
            }
        }
    }

    std::istream& file_;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::string> lines_;
    bool foundData_ = false;
    std::uint64_t badSectors_ = 0;
};

int RunVerify(const GlobalOptions& global, const std::string& name) {
    std::error_code error;
    const std::filesystem::path path = board::PathFromText(name);
    if (!std::filesystem::is_regular_file(path, error)) {
        throw UsageError("cannot read " + name + ": " +
                         (error ? error.message() : std::string("not a regular file")));
    }
    const std::uint64_t fileLength = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || !file) throw UsageError("cannot read " + name);

    const OpenBoard board(LocateBoard(global), board::NandImage::Access::ReadOnly);
    SplashLocation splash;
    try {
        splash = LocateSplash(board.flash());
    } catch (const SplashError& error) {
        std::cout << name << " differs from the splash: " << error.what() << "\n";
        return kExitDiffers;
    }

    Comparison comparison(file);
    ForEachSplashPiece(board.flash(), splash,
                       [&comparison](const SplashPiece& piece) { comparison.Piece(piece); });
    comparison.Length(splash.length, fileLength);
    comparison.Finish();

    if (comparison.lines().empty()) {
        std::cout << name << " matches the splash: " << splash.length << " bytes in "
                  << splash.blocks.size() << " blocks from block " << splash.startBlock << "\n";
        return kExitSuccess;
    }
    std::cout << name << " differs from the splash that starts at block " << splash.startBlock << ":\n";
    for (const std::string& line : comparison.lines()) std::cout << "  " << line << "\n";
    return kExitDiffers;
}

}  // namespace

Command AddVerifyCommand(CommandLine& root, const GlobalOptions& global) {
    return FileCommand(
        root, "verify",
        "Exit 0 only when the boot loader would read exactly FILE and the splash blocks are as "
        "the writer leaves them: every sector's information FF FF FF FF FC FF FF FF, the last "
        "block filled with 0xFF after the picture. Otherwise say what differs and exit 1.",
        "FILE", "the picture the splash should hold",
        [&global](const std::string& file) { return RunVerify(global, file); });
}

}  // namespace splash::tool
