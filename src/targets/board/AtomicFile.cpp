#include "targets/board/AtomicFile.h"

#include <optional>

#include "os/HostFile.h"
#include "targets/board/BoardError.h"
#include "targets/board/SystemError.h"

namespace splash::board {

namespace {

constexpr const char* kMustBeRegular = "the board's own files must be regular files in the board directory";

[[noreturn]] void RefuseKind(const std::filesystem::path& file, bool link) {
    throw BoardError(os::PathText(file) + (link ? " is a symbolic link: " : " is not a regular file: ") + kMustBeRegular);
}

std::string SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;
    if (bytes != 0 && bytes % kMebibyte == 0) return std::to_string(bytes / kMebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// `size` is what the file holds, or at least (when it grew while being read).
[[noreturn]] void RefuseSize(const std::filesystem::path& file, std::uint64_t limitBytes, std::uint64_t size) {
    throw BoardError(os::PathText(file) + " is larger than " + SizeText(limitBytes) + " (" + std::to_string(size) +
                     " bytes): no board's own file is that large");
}

// What stands at `file` itself (a link is not followed); Missing when nothing does.
os::EntryStatus StatusAt(const std::filesystem::path& file) {
    std::error_code error;
    const std::optional<os::EntryStatus> status = os::LookAt(file, error);
    if (!status) ThrowSystemError("cannot look at " + os::PathText(file), error);
    return *status;
}

}  // namespace

void RefuseUnlessRegular(const std::filesystem::path& file) {
    const os::EntryStatus status = StatusAt(file);
    if (status.kind != os::EntryKind::Missing && status.kind != os::EntryKind::Regular) {
        RefuseKind(file, status.kind == os::EntryKind::Link);
    }
}

void RemoveName(const std::filesystem::path& file) {
    std::error_code error;
    if (!os::RemoveEntry(file, error)) ThrowSystemError("cannot remove " + os::PathText(file), error);
}

FileReplacement::FileReplacement(const std::filesystem::path& file, std::string_view text)
    : file_(file), temporary_(os::PathFromText(os::PathText(file) + ".tmp")) {
    const os::EntryStatus old = StatusAt(file);
    if (old.kind != os::EntryKind::Missing && old.kind != os::EntryKind::Regular) RefuseKind(file, old.kind == os::EntryKind::Link);

    // A leftover of an interrupted write, or a link put there: removing the
    // name never touches what a link points at, and a new file is made anew.
    RemoveName(temporary_);
    std::error_code error;
    os::HostFile out = os::HostFile::Open(temporary_,
                                  {.access = os::HostFile::Access::Write,
                                   .creation = os::HostFile::Creation::New,
                                   .followLinks = false},
                                  error);
    if (!out.is_open()) ThrowSystemError("cannot write " + os::PathText(temporary_), error);
    const auto written = [&] {
        if (old.kind == os::EntryKind::Regular && !out.KeepAccessOf(old, error)) return false;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        if (!out.WriteAt(std::span(bytes, text.size()), 0, error)) return false;
        // Without the sync a crash after the rename could leave an empty file in
        // place of both the old text and the new.
        return out.Flush(error) && out.Close(error);
    };
    if (!written()) {
        std::error_code ignored;
        out = os::HostFile();
        os::RemoveEntry(temporary_, ignored);
        ThrowSystemError("cannot write " + os::PathText(temporary_), error);
    }
}

FileReplacement::~FileReplacement() {
    std::error_code ignored;
    if (!committed_) os::RemoveEntry(temporary_, ignored);
}

void FileReplacement::Commit() {
    std::error_code error;
    if (!os::ReplaceEntry(temporary_, file_, error)) ThrowSystemError("cannot replace " + os::PathText(file_), error);
    committed_ = true;
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view text) {
    FileReplacement(file, text).Commit();
}

std::string ReadTextFile(const std::filesystem::path& file, std::uint64_t limitBytes) {
    RefuseUnlessRegular(file);
    // Without waiting, so that a FIFO put there between the check and the open cannot hang it.
    std::error_code error;
    os::HostFile in = os::HostFile::Open(file, {.followLinks = false, .openWithoutWaiting = true}, error);
    if (!in.is_open()) ThrowSystemError("cannot read " + os::PathText(file), error);
    const bool regular = in.IsRegular(error);
    if (error) ThrowSystemError("cannot read " + os::PathText(file), error);
    if (!regular) RefuseKind(file, false);
    const std::optional<std::uint64_t> size = in.Size(error);
    if (!size) ThrowSystemError("cannot read " + os::PathText(file), error);
    if (*size > limitBytes) RefuseSize(file, limitBytes, *size);

    std::string text;
    std::uint8_t buffer[8192];
    while (true) {
        const std::size_t got = in.Read(buffer, error);
        if (error) ThrowSystemError("cannot read " + os::PathText(file), error);
        if (got == 0) return text;
        text.append(reinterpret_cast<const char*>(buffer), got);
        // A file that grows while it is read is held to the limit too.
        if (text.size() > limitBytes) RefuseSize(file, limitBytes, text.size());
    }
}

}  // namespace splash::board
