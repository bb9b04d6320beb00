// The file tree the memory host holds: one for the whole process, every name
// in it reached from one root, every call on it made under one lock. The host
// files service (HostFile.cpp here) and the extras for tests (MemoryFiles.h)
// are written on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "os/HostFile.h"

namespace splash::os::memory {

// A file's bytes are held in chunks of this size. A chunk no one has
// written reads as zeros and takes no room, and one of 0xFF bytes alone
// (erased flash, a fresh image) is one chunk that every such place shares
// until it is written: an image of hundreds of megabytes, erased, is a few
// thousand pointers.
inline constexpr std::size_t kChunkBytes = 64 * 1024;
using Chunk = std::array<std::uint8_t, kChunkBytes>;

struct Node {
    EntryKind kind = EntryKind::Regular;
    std::uint64_t id = 0;
    std::uint32_t mode = 0644;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;

    // A regular file: its size and its chunks (null: zeros).
    std::uint64_t size = 0;
    std::vector<std::shared_ptr<Chunk>> chunks;
    // The open file whose exclusive lock it carries, if any, and those
    // whose shared locks it carries.
    const void* lockHolder = nullptr;
    std::set<const void*> sharers;

    // A directory: its entries by name, and the directory it is in.
    std::map<std::string, std::shared_ptr<Node>> entries;
    std::weak_ptr<Node> parent;

    // A link: where it leads, as it was given.
    std::filesystem::path target;

    // All of `buffer` from `offset` on that the file holds: the count moved.
    std::size_t Read(std::span<std::uint8_t> buffer, std::uint64_t offset) const;
    // All of `bytes` at `offset`, the file growing (with zeros) as it needs.
    void Write(std::span<const std::uint8_t> bytes, std::uint64_t offset);
    // The size set, bytes past it dropped, new ones zeros.
    void Resize(std::uint64_t bytes);
    // The file made `bytes` long, every byte `byte`.
    void Fill(std::uint64_t bytes, std::uint8_t byte);
};

// One open of a file, as its handles (a duplicate's too) share it: its
// position, its access and its lock.
struct OpenFile {
    std::shared_ptr<Node> node;
    bool readable = false;
    bool writable = false;
    std::uint64_t position = 0;
    int handles = 1;
};

// Where a path leads: the directories walked from the root (with the names
// they were reached by, "" for the root), the directory the last name is in,
// that name, and what stands there (null for nothing).
struct Walk {
    std::vector<std::pair<std::string, std::shared_ptr<Node>>> trail;
    std::shared_ptr<Node> parent;
    std::string name;
    std::shared_ptr<Node> node;

    // The path from the root by the names walked, links followed.
    std::filesystem::path Path() const;
};

class Tree {
public:
    // The process's one tree, never destroyed, so that a file closed as the
    // process ends still finds it.
    static Tree& Get();

    std::mutex& mutex() { return mutex_; }

    // The path walked from the root, a relative one as if from the root, the
    // root's own name (a drive) not counted. A link on the way is followed, the
    // last name's only when `followLast`. None, with `error` set as POSIX would
    // ("No such file or directory" for a missing directory on the way, "Not a
    // directory", "Too many levels of symbolic links"), when the walk cannot
    // reach the last name's directory; a missing last name is no failure.
    std::optional<Walk> Find(const std::filesystem::path& path, bool followLast, std::error_code& error) const;

    // The name removed (a link itself, not where it leads), a directory only
    // when `directories` (with all below it). Nothing there, or a directory
    // missing on the way, is no failure, as for unlink(2).
    bool Remove(const std::filesystem::path& path, bool directories, std::error_code& error);

    std::shared_ptr<Node> NewNode(EntryKind kind);
    // The node put at `name` in `dir`, replacing what was there.
    void Place(const std::shared_ptr<Node>& dir, const std::string& name, const std::shared_ptr<Node>& node);

    // Open files and directories by the word their handles carry.
    std::intptr_t AddFile(std::shared_ptr<OpenFile> file);
    std::intptr_t AddDirectory(std::shared_ptr<Node> dir);
    std::shared_ptr<OpenFile> FindFile(std::intptr_t native) const;
    std::shared_ptr<Node> FindDirectory(std::intptr_t native) const;
    // One handle of the file closed; the last one lets go of its lock.
    void CloseFile(std::intptr_t native);
    void CloseDirectory(std::intptr_t native) { directories_.erase(native); }

    // The volume every identity of the tree names.
    static constexpr std::uint64_t kVolume = 0x6d656d6f7279;  // "memory"

private:
    Tree();

    mutable std::mutex mutex_;
    std::shared_ptr<Node> root_;
    std::uint64_t nextId_ = 1;
    std::intptr_t nextNative_ = 3;
    std::map<std::intptr_t, std::shared_ptr<OpenFile>> files_;
    std::map<std::intptr_t, std::shared_ptr<Node>> directories_;
};

// The reason as POSIX gives it, in the generic category.
inline bool Failed(std::error_code& error, std::errc reason) {
    error = std::make_error_code(reason);
    return false;
}

}  // namespace splash::os::memory
