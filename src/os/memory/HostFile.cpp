// The host-file seam held in memory: the files and directories of one tree
// for the whole process (MemoryTree.h), with the reasons POSIX gives for
// what it refuses. Locks are flock(2)'s: each open's own, shared by its
// duplicates, waited for by every other open, this process's included.
#include <algorithm>
#include <mutex>
#include <utility>

#include "os/HostFile.h"
#include "os/memory/MemoryTree.h"

namespace splash::os {

using memory::Failed;
using memory::Node;
using memory::OpenFile;
using memory::Tree;
using memory::Walk;

namespace {

using Guard = std::lock_guard<std::mutex>;

// The open file behind a handle's word, or none (the handle is closed).
OpenFile* Opened(std::intptr_t native, std::error_code& error) {
    OpenFile* file = Tree::Get().FindFile(native).get();
    if (file == nullptr) Failed(error, std::errc::bad_file_descriptor);
    return file;
}

// The walk to a name that must stand there, links followed.
std::optional<Walk> FindExisting(const std::filesystem::path& path, std::error_code& error) {
    std::optional<Walk> walk = Tree::Get().Find(path, true, error);
    if (walk && !walk->node) {
        Failed(error, std::errc::no_such_file_or_directory);
        return std::nullopt;
    }
    return walk;
}

// An entry of an open directory by name, as openat(2) with O_NOFOLLOW finds it.
std::shared_ptr<Node> EntryOf(const std::shared_ptr<Node>& dir, const std::string& name, std::error_code& error) {
    std::shared_ptr<Node> node;
    if (name == ".") {
        node = dir;
    } else if (name == "..") {
        node = dir->parent.lock();
        if (!node) node = dir;
    } else if (const auto found = dir->entries.find(name); found != dir->entries.end()) {
        node = found->second;
    }
    if (!node) {
        Failed(error, std::errc::no_such_file_or_directory);
        return nullptr;
    }
    if (node->kind == EntryKind::Link) {
        Failed(error, std::errc::too_many_symbolic_link_levels);
        return nullptr;
    }
    return node;
}

std::optional<FileIdentity> IdentityOf(const Node& node) { return FileIdentity{Tree::kVolume, node.id}; }

}  // namespace

std::optional<EntryStatus> LookAt(const std::filesystem::path& path, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    std::error_code missed;
    const std::optional<Walk> walk = Tree::Get().Find(path, false, missed);
    // As lstat(2): a directory missing on the way is nothing at the name.
    if (!walk && missed == std::errc::no_such_file_or_directory) return EntryStatus{};
    if (!walk) {
        error = missed;
        return std::nullopt;
    }
    if (!walk->node) return EntryStatus{};
    return EntryStatus{walk->node->kind, walk->node->mode & 07777, walk->node->owner, walk->node->group};
}

bool AnythingAt(const std::filesystem::path& path) {
    const Guard guard(Tree::Get().mutex());
    std::error_code error;
    const std::optional<Walk> walk = Tree::Get().Find(path, false, error);
    // As the standard library's symlink_status: a name under a missing
    // directory or under a file is not found either.
    if (!walk) {
        return error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory;
    }
    return walk->node != nullptr;
}

bool MakeDirectories(const std::filesystem::path& dir, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    Tree& tree = Tree::Get();
    std::filesystem::path reached;
    for (const std::filesystem::path& part : dir.relative_path()) {
        reached /= part;
        std::optional<Walk> walk = tree.Find(reached, true, error);
        if (!walk) return false;
        if (!walk->node) {
            tree.Place(walk->parent, walk->name, tree.NewNode(EntryKind::Directory));
        } else if (walk->node->kind != EntryKind::Directory) {
            return Failed(error, std::errc::not_a_directory);
        }
    }
    return true;
}

std::optional<std::filesystem::path> AbsolutePath(const std::filesystem::path& path, std::error_code&) {
    // The tree has no current directory but its root.
    if (path.has_root_directory()) return path;
    return std::filesystem::path("/") / path;
}

std::optional<std::filesystem::path> CanonicalPath(const std::filesystem::path& path, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    const std::optional<Walk> walk = FindExisting(path, error);
    if (!walk) return std::nullopt;
    return walk->Path();
}

std::optional<std::filesystem::path> WeaklyCanonicalPath(const std::filesystem::path& path, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    const std::filesystem::path relative = path.relative_path();
    const std::vector<std::filesystem::path> parts(relative.begin(), relative.end());
    // The longest beginning of the path that leads somewhere, then the rest as given.
    for (std::size_t count = parts.size() + 1; count-- > 0;) {
        std::filesystem::path head("/");
        for (std::size_t i = 0; i < count; ++i) head /= parts[i];
        std::error_code missed;
        const std::optional<Walk> walk = Tree::Get().Find(head, true, missed);
        if (!walk || !walk->node) {
            if (missed && missed != std::errc::no_such_file_or_directory) {
                error = missed;
                return std::nullopt;
            }
            continue;
        }
        std::filesystem::path result = walk->Path();
        for (std::size_t i = count; i < parts.size(); ++i) result /= parts[i];
        return result.lexically_normal();
    }
    return path.lexically_normal();
}

bool RemoveEntry(const std::filesystem::path& path, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    return Tree::Get().Remove(path, false, error);
}

bool ReplaceEntry(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    Tree& tree = Tree::Get();
    const std::optional<Walk> source = tree.Find(from, false, error);
    if (!source) return false;
    if (!source->node) return Failed(error, std::errc::no_such_file_or_directory);
    const std::optional<Walk> target = tree.Find(to, false, error);
    if (!target) return false;
    if (target->node == source->node) return true;
    if (!target->parent) return Failed(error, std::errc::device_or_resource_busy);  // the root itself
    const bool moveDirectory = source->node->kind == EntryKind::Directory;
    if (target->node) {
        const bool overDirectory = target->node->kind == EntryKind::Directory;
        if (moveDirectory && !overDirectory) return Failed(error, std::errc::not_a_directory);
        if (!moveDirectory && overDirectory) return Failed(error, std::errc::is_a_directory);
        if (overDirectory && !target->node->entries.empty()) return Failed(error, std::errc::directory_not_empty);
    }
    if (moveDirectory) {
        for (const auto& [name, dir] : target->trail) {
            if (dir == source->node) return Failed(error, std::errc::invalid_argument);  // into itself
        }
    }
    const std::shared_ptr<Node> moved = source->node;
    source->parent->entries.erase(source->name);
    tree.Place(target->parent, target->name, moved);
    return true;
}

std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    const std::optional<Walk> walk = FindExisting(path, error);
    if (!walk) return std::nullopt;
    return IdentityOf(*walk->node);
}

bool FlushDirectory(const std::filesystem::path& dir, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    const std::optional<Walk> walk = FindExisting(dir, error);
    if (!walk) return false;
    if (walk->node->kind != EntryKind::Directory) return Failed(error, std::errc::not_a_directory);
    return true;  // nothing of the tree is lost but with the process
}

// ---- HostFile ----

HostFile HostFile::Open(const std::filesystem::path& path, const Options& options, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    Tree& tree = Tree::Get();
    // A new file is made at the name itself; a link there stands in the way.
    const bool followLast = options.followLinks && options.creation != Creation::New;
    std::optional<Walk> walk = tree.Find(path, followLast, error);
    if (!walk) return {};
    const bool writes = options.access != Access::Read;
    std::shared_ptr<Node> node = walk->node;
    if (node) {
        if (options.creation == Creation::New) {
            Failed(error, std::errc::file_exists);
            return {};
        }
        if (node->kind == EntryKind::Link) {
            Failed(error, std::errc::too_many_symbolic_link_levels);
            return {};
        }
        if (node->kind == EntryKind::Directory && writes) {
            Failed(error, std::errc::is_a_directory);
            return {};
        }
        if (options.creation == Creation::Truncated && node->kind == EntryKind::Regular) node->Resize(0);
    } else {
        if (options.creation == Creation::Existing) {
            Failed(error, std::errc::no_such_file_or_directory);
            return {};
        }
        node = tree.NewNode(EntryKind::Regular);
        tree.Place(walk->parent, walk->name, node);
    }
    auto file = std::make_shared<OpenFile>();
    file->node = std::move(node);
    file->readable = options.access != Access::Write;
    file->writable = writes;
    HostFile opened(tree.AddFile(std::move(file)));
    opened.writeThrough_ = options.writeThrough;
    return opened;
}

HostFile::HostFile(HostFile&& other) noexcept { *this = std::move(other); }

HostFile& HostFile::operator=(HostFile&& other) noexcept {
    if (this != &other) {
        if (is_open()) {
            const Guard guard(Tree::Get().mutex());
            Tree::Get().CloseFile(native_);
        }
        native_ = std::exchange(other.native_, -1);
        writeThrough_ = other.writeThrough_;
        locked_ = std::exchange(other.locked_, false);
    }
    return *this;
}

HostFile::~HostFile() {
    if (is_open()) {
        const Guard guard(Tree::Get().mutex());
        Tree::Get().CloseFile(native_);
    }
}

bool HostFile::is_open() const { return native_ >= 0; }

bool HostFile::Close(std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    const std::intptr_t native = std::exchange(native_, -1);
    if (Opened(native, error) == nullptr) return false;
    Tree::Get().CloseFile(native);
    return true;
}

bool HostFile::IsRegular(std::error_code& error) const {
    const Guard guard(Tree::Get().mutex());
    const OpenFile* file = Opened(native_, error);
    return file != nullptr && file->node->kind == EntryKind::Regular;
}

std::optional<std::uint64_t> HostFile::Size(std::error_code& error) const {
    const Guard guard(Tree::Get().mutex());
    const OpenFile* file = Opened(native_, error);
    if (file == nullptr) return std::nullopt;
    return file->node->size;
}

std::optional<FileIdentity> HostFile::Identity(std::error_code& error) const {
    const Guard guard(Tree::Get().mutex());
    const OpenFile* file = Opened(native_, error);
    if (file == nullptr) return std::nullopt;
    return IdentityOf(*file->node);
}

std::optional<HostFile::Facts> HostFile::IdentityAndSize(std::error_code& error) const {
    const Guard guard(Tree::Get().mutex());
    const OpenFile* file = Opened(native_, error);
    if (file == nullptr) return std::nullopt;
    return Facts{*IdentityOf(*file->node), file->node->size};
}

std::optional<std::size_t> HostFile::ReadSomeAt(std::span<std::uint8_t> buffer, std::uint64_t offset,
                                                std::error_code& error) const {
    const Guard guard(Tree::Get().mutex());
    const OpenFile* file = Opened(native_, error);
    if (file == nullptr) return std::nullopt;
    if (!file->readable) {
        Failed(error, std::errc::bad_file_descriptor);
        return std::nullopt;
    }
    if (file->node->kind == EntryKind::Directory) {
        Failed(error, std::errc::is_a_directory);
        return std::nullopt;
    }
    return file->node->Read(buffer, offset);
}

std::optional<std::size_t> HostFile::WriteSomeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                                 std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    OpenFile* file = Opened(native_, error);
    if (file == nullptr) return std::nullopt;
    if (!file->writable) {
        Failed(error, std::errc::bad_file_descriptor);
        return std::nullopt;
    }
    file->node->Write(bytes, offset);
    return bytes.size();
}

std::size_t HostFile::Read(std::span<std::uint8_t> buffer, std::error_code& error) {
    std::uint64_t position = 0;
    {
        const Guard guard(Tree::Get().mutex());
        const OpenFile* file = Opened(native_, error);
        if (file == nullptr) return 0;
        position = file->position;
    }
    const std::optional<std::size_t> got = ReadSomeAt(buffer, position, error);
    if (!got) return 0;
    const Guard guard(Tree::Get().mutex());
    if (const std::shared_ptr<OpenFile> file = Tree::Get().FindFile(native_)) file->position = position + *got;
    return *got;
}

bool HostFile::SetSize(std::uint64_t bytes, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    OpenFile* file = Opened(native_, error);
    if (file == nullptr) return false;
    if (!file->writable) return Failed(error, std::errc::bad_file_descriptor);
    file->node->Resize(bytes);
    return true;
}

bool HostFile::Reserve(std::uint64_t bytes, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    OpenFile* file = Opened(native_, error);
    if (file == nullptr) return false;
    if (!file->writable) return Failed(error, std::errc::bad_file_descriptor);
    // As posix_fallocate: the file is at least that long from now on.
    if (file->node->size < bytes) file->node->Resize(bytes);
    return true;
}

bool HostFile::Flush(std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    return Opened(native_, error) != nullptr;
}

bool HostFile::KeepAccessOf(const EntryStatus& old, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    OpenFile* file = Opened(native_, error);
    if (file == nullptr) return false;
    file->node->mode = old.mode & 07777;
    file->node->owner = old.owner;
    file->node->group = old.group;
    return true;
}

HostFile HostFile::Duplicate(std::error_code& error) const {
    const Guard guard(Tree::Get().mutex());
    Tree& tree = Tree::Get();
    std::shared_ptr<OpenFile> file = tree.FindFile(native_);
    if (!file) {
        Failed(error, std::errc::bad_file_descriptor);
        return {};
    }
    ++file->handles;
    return HostFile(tree.AddFile(std::move(file)));
}

HostFile::LockResult HostFile::TryLock(std::error_code& error, LockMode mode) {
    const Guard guard(Tree::Get().mutex());
    OpenFile* file = Opened(native_, error);
    if (file == nullptr) return LockResult::Failed;
    Node& node = *file->node;
    if (node.lockHolder != nullptr && node.lockHolder != file) return LockResult::Busy;
    // As flock(2), a lock this open holds already is turned into the one asked for.
    if (mode == LockMode::Shared) {
        node.lockHolder = nullptr;
        node.sharers.insert(file);
        return LockResult::Taken;
    }
    if (std::any_of(node.sharers.begin(), node.sharers.end(), [file](const void* sharer) { return sharer != file; })) {
        return LockResult::Busy;
    }
    node.sharers.erase(file);
    node.lockHolder = file;
    return LockResult::Taken;
}

void HostFile::Unlock() noexcept {
    const Guard guard(Tree::Get().mutex());
    std::error_code ignored;
    OpenFile* file = Opened(native_, ignored);
    if (file == nullptr) return;
    if (file->node->lockHolder == file) file->node->lockHolder = nullptr;
    file->node->sharers.erase(file);
}

std::uint64_t CurrentProcessId() { return kMemoryHostProcessId; }

// ---- HostDirectory ----

HostDirectory HostDirectory::Open(const std::filesystem::path& path, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    HostDirectory dir;
    const std::optional<Walk> walk = FindExisting(path, error);
    if (!walk) return dir;
    if (walk->node->kind != EntryKind::Directory) {
        Failed(error, std::errc::not_a_directory);
        return dir;
    }
    dir.native_ = Tree::Get().AddDirectory(walk->node);
    dir.path_ = path;
    return dir;
}

void HostDirectory::Release(std::intptr_t native) noexcept {
    const Guard guard(Tree::Get().mutex());
    Tree::Get().CloseDirectory(native);
}

std::optional<std::vector<std::string>> HostDirectory::Names(std::error_code& error) const {
    const Guard guard(Tree::Get().mutex());
    const std::shared_ptr<Node> dir = Tree::Get().FindDirectory(native_);
    if (!dir) {
        Failed(error, std::errc::bad_file_descriptor);
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& [name, node] : dir->entries) names.push_back(name);
    return names;
}

HostDirectory HostDirectory::OpenDirectory(const std::string& name, std::error_code& error) const {
    const Guard guard(Tree::Get().mutex());
    HostDirectory opened;
    const std::shared_ptr<Node> dir = Tree::Get().FindDirectory(native_);
    if (!dir) {
        Failed(error, std::errc::bad_file_descriptor);
        return opened;
    }
    const std::shared_ptr<Node> node = EntryOf(dir, name, error);
    if (!node) return opened;
    if (node->kind != EntryKind::Directory) {
        Failed(error, std::errc::not_a_directory);
        return opened;
    }
    opened.native_ = Tree::Get().AddDirectory(node);
    opened.path_ = path_ / PathFromText(name);
    return opened;
}

HostFile HostDirectory::OpenFile(const std::string& name, std::error_code& error) const {
    const Guard guard(Tree::Get().mutex());
    const std::shared_ptr<Node> dir = Tree::Get().FindDirectory(native_);
    if (!dir) {
        Failed(error, std::errc::bad_file_descriptor);
        return {};
    }
    std::shared_ptr<Node> node = EntryOf(dir, name, error);
    if (!node) return {};
    auto file = std::make_shared<memory::OpenFile>();
    file->node = std::move(node);
    file->readable = true;
    return HostFile(Tree::Get().AddFile(std::move(file)));
}

}  // namespace splash::os
