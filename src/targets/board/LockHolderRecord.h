// Who holds a board's lock, as the holder itself writes it into the lock
// file, so that a program that finds the board busy can say which program to
// wait for. The record is one line, the program's name and its process id:
//
//   splash-update 12345
//
// It is only ever shown to the user: nothing is decided by it, since any
// program that may write the board directory may write anything there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/HostFile.h"

namespace splash::board {

struct LockHolder {
    std::string program;
    std::uint64_t processId = 0;

    bool operator==(const LockHolder&) const = default;
};

// The program this process's locks name as their holder: "splash-update"
// unless the program says otherwise as it starts (splash-board does).
void NameLockHolder(std::string program);
// This process, as its locks name it.
LockHolder ThisLockHolder();

// The record's text, its line ending included.
std::string HolderRecord(const LockHolder& holder);
// The record that `text` is, or none when it is none: empty (the holder has
// just taken the lock, or does not write one), cut short, longer than any
// record, or not a name, a space and a process id on one line.
std::optional<LockHolder> ParseHolderRecord(std::string_view text);
// The holder in a message: "splash-update (process 12345)". The name is
// shown as Abbreviated() shows input: on one line, its control characters
// escaped, cut short.
std::string HolderText(const LockHolder& holder);

// Puts this process's record in the place of what the locked lock file
// `file` holds. A file that holds more than any record is left as it is,
// since it is no lock file's own (a hard link to another file, say); a write
// that fails leaves the lock as it is. The record is not flushed to the disk:
// it tells only while its holder lives. True when the record was written.
bool WriteHolderRecord(os::HostFile& file);
// Empties the lock file again, as its holder lets go of it, so that no
// record outlives the lock. Failures are ignored.
void ClearHolderRecord(os::HostFile& file) noexcept;
// The record in the lock file `file`, as another program holding the lock
// wrote it; none when there is none or it cannot be read.
std::optional<LockHolder> ReadHolderRecord(const os::HostFile& file);

}  // namespace splash::board
