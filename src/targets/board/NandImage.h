// nand.img: the raw flash of a board, block after block, sector after sector,
// each sector its data bytes followed by its spare bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "os/HostFile.h"
#include "targets/board/BoardConfig.h"

namespace splash::board {

// One open image file. It is reached one whole block at a time, never read
// into memory whole: a default board's image is 277 MB.
//
// An image opened for writing is opened for synchronous writes: like a real
// chip's, a block written or erased is on the disk when the request returns,
// so that a picture the program reports written survives the host losing
// power, and the blocks reach the disk in the order the writer chose.
class NandImage {
public:
    enum class Access { ReadOnly, ReadWrite };

    // Opens an existing image whose size must be exactly geometry.ImageBytes();
    // otherwise (missing, unreadable, wrong size) throws BoardError naming the
    // file and, for a size mismatch, the expected and actual sizes.
    static NandImage Open(const std::filesystem::path& file, const FlashGeometry& geometry,
                          Access access = Access::ReadWrite);

    // Told, in a line naming the image and the system's reason, of the read
    // or write of the file that fails.
    void ReportIoErrorsTo(std::function<void(const std::string&)> report) { report_ = std::move(report); }

    // Whether a read or write of the file has failed (an error of the host's,
    // or the file ending early). From then on every read and write is refused
    // without reaching the file: what the host did with the failed one is
    // unknown, and a block written after it could turn a cut-short update
    // into one the boot loader shows torn. The image stays as the failure left it.
    bool HostFailed() const { return hostFailed_; }

    // Whether the file is still the board's flash: its name still leads to
    // this open file, the one the board locked, and it still holds the
    // flash's bytes. A process that takes no lock may have put another file
    // at the name, removed it or cut it short meanwhile, and a block written
    // on would then show on no board. When it is not, the image has failed
    // as on a failure of the host (HostFailed), told to the report in a line
    // naming it. Asked before every request, it looks at the open file (one
    // fstat); the name is looked at before each write of the file, where a
    // file that is no longer the board's would lose the picture. Reads from
    // a file put aside leave nothing: the next write fails on it first. (A
    // look at a name costs an open on Windows, and the scan alone asks a
    // thousand times.)
    bool StillTheBoards();

    // Writes a fresh, fully erased (all 0xFF) image, replacing any file there.
    // Throws BoardError when it cannot.
    static void Create(const std::filesystem::path& file, const FlashGeometry& geometry);

    NandImage(NandImage&& other) noexcept;
    NandImage& operator=(NandImage&& other) noexcept;
    NandImage(const NandImage&) = delete;
    NandImage& operator=(const NandImage&) = delete;
    ~NandImage();

    const FlashGeometry& geometry() const { return geometry_; }
    const std::filesystem::path& path() const { return path_; }
    bool writable() const { return access_ == Access::ReadWrite; }
    // Closes the file now, for a board that lets go of its image while it is
    // not held; every read and write fails from then on.
    void Close() { file_ = os::HostFile(); }

    // The open image file, for the lock the board takes on the image itself.
    const os::HostFile& file() const { return file_; }

    // One block's raw bytes, exactly geometry().RawBlockBytes() of them, data
    // and spare interleaved as in the file. False on a block out of range, a
    // buffer of another size or an I/O error; the buffer is then unspecified.
    bool ReadBlock(std::uint32_t block, std::span<std::uint8_t> raw) const;
    // False on a block out of range, a buffer of another size, a read-only
    // image or an I/O error (part of the block may then have been written).
    bool WriteBlock(std::uint32_t block, std::span<const std::uint8_t> raw);

    // Whole raw sectors of one block, from `firstSector` (block-relative) on:
    // raw holds a whole number of them, data and spare interleaved. False as
    // for ReadBlock and WriteBlock, and for sectors past the block's end.
    bool ReadSectors(std::uint32_t block, std::uint32_t firstSector, std::span<std::uint8_t> raw) const;
    bool WriteSectors(std::uint32_t block, std::uint32_t firstSector, std::span<const std::uint8_t> raw);

    // The spare area of one sector (block-relative), exactly
    // geometry().spare_bytes of them; false as for ReadBlock.
    bool ReadSpare(std::uint32_t block, std::uint32_t sector, std::span<std::uint8_t> spare) const;

private:
    // With the name looked at too, as before a write.
    bool StillTheBoards(bool lookAtTheName);
    // Whether raw is a whole number of the block's sectors from firstSector on.
    bool SectorsFit(std::uint32_t block, std::uint32_t firstSector, std::size_t rawBytes) const;

    NandImage(os::HostFile file, std::filesystem::path path, const FlashGeometry& geometry, Access access);
    // The raw bytes at `offset`, each failure told to report_.
    bool ReadAt(std::span<std::uint8_t> raw, std::uint64_t offset) const;
    bool WriteAt(std::span<const std::uint8_t> raw, std::uint64_t offset);
    bool Reported(bool done, const std::error_code& error, const char* verb) const;
    // The image failed, for the reason `line` tells the report.
    bool Failed(const std::string& line) const;

    os::HostFile file_;
    std::filesystem::path path_;
    FlashGeometry geometry_;
    Access access_ = Access::ReadOnly;
    std::function<void(const std::string&)> report_;
    mutable bool hostFailed_ = false;  // set by a failed read too, which is const
};

}  // namespace splash::board
