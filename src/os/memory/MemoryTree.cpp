#include "os/memory/MemoryTree.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace splash::os::memory {

namespace {

// A walk that meets more links than this is going round in a circle, as
// Linux judges it.
constexpr int kMaxLinks = 40;

// The one chunk of 0xFF bytes that every such chunk is.
const std::shared_ptr<Chunk>& ErasedChunk() {
    static const std::shared_ptr<Chunk> chunk = [] {
        auto bytes = std::make_shared<Chunk>();
        bytes->fill(0xFF);
        return bytes;
    }();
    return chunk;
}

bool AllErased(const std::uint8_t* bytes) {
    return bytes[0] == 0xFF && std::memcmp(bytes, ErasedChunk()->data(), kChunkBytes) == 0;
}

// The names of a path in order, from its root on.
std::deque<std::string> Names(const std::filesystem::path& path) {
    std::deque<std::string> names;
    for (const std::filesystem::path& part : path.relative_path()) names.push_back(PathText(part));
    return names;
}

}  // namespace

std::size_t Node::Read(std::span<std::uint8_t> buffer, std::uint64_t offset) const {
    if (offset >= size) return 0;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - offset));
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = offset + done;
        const std::size_t index = static_cast<std::size_t>(at / kChunkBytes);
        const std::size_t within = static_cast<std::size_t>(at % kChunkBytes);
        const std::size_t part = std::min(count - done, kChunkBytes - within);
        const std::shared_ptr<Chunk>& chunk = chunks[index];
        if (chunk) {
            std::memcpy(buffer.data() + done, chunk->data() + within, part);
        } else {
            std::memset(buffer.data() + done, 0, part);
        }
        done += part;
    }
    return count;
}

void Node::Write(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    if (bytes.empty()) return;
    const std::uint64_t end = offset + bytes.size();
    if (end > size) Resize(end);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::uint64_t at = offset + done;
        const std::size_t index = static_cast<std::size_t>(at / kChunkBytes);
        const std::size_t within = static_cast<std::size_t>(at % kChunkBytes);
        const std::size_t part = std::min(bytes.size() - done, kChunkBytes - within);
        const std::uint8_t* from = bytes.data() + done;
        std::shared_ptr<Chunk>& chunk = chunks[index];
        const bool whole = part == kChunkBytes;
        if (whole && AllErased(from)) {
            chunk = ErasedChunk();
        } else {
            // Written in place only where no other file or place shares it; a
            // chunk written whole needs nothing of what it held.
            if (whole && (!chunk || chunk.use_count() > 1)) {
                chunk = std::make_shared_for_overwrite<Chunk>();
            } else if (!chunk) {
                chunk = std::make_shared<Chunk>();  // zeros, as a file's gap reads
            } else if (chunk.use_count() > 1) {
                chunk = std::make_shared<Chunk>(*chunk);
            }
            std::memcpy(chunk->data() + within, from, part);
            // A chunk filled by writes that go on from one another is looked at
            // once, when the last of them reaches its end.
            if (within + part == kChunkBytes && AllErased(chunk->data())) chunk = ErasedChunk();
        }
        done += part;
    }
}

void Node::Resize(std::uint64_t bytes) {
    const std::size_t count = static_cast<std::size_t>((bytes + kChunkBytes - 1) / kChunkBytes);
    if (bytes < size && bytes % kChunkBytes != 0) {
        // The bytes past the end of the last chunk kept read as zeros when the file grows again.
        std::shared_ptr<Chunk>& last = chunks[count - 1];
        if (last) {
            last = std::make_shared<Chunk>(*last);
            const std::size_t kept = static_cast<std::size_t>(bytes % kChunkBytes);
            std::memset(last->data() + kept, 0, kChunkBytes - kept);
        }
    }
    chunks.resize(count);
    size = bytes;
}

void Node::Fill(std::uint64_t bytes, std::uint8_t byte) {
    chunks.clear();
    size = 0;
    Resize(bytes);
    if (byte == 0) return;
    std::shared_ptr<Chunk> filled = ErasedChunk();
    if (byte != 0xFF) {
        filled = std::make_shared<Chunk>();
        filled->fill(byte);
    }
    std::fill(chunks.begin(), chunks.end(), filled);
    if (const std::size_t kept = static_cast<std::size_t>(bytes % kChunkBytes); kept != 0) {
        // Past the end the last chunk holds zeros, as every file's does.
        auto last = std::make_shared<Chunk>(*filled);
        std::memset(last->data() + kept, 0, kChunkBytes - kept);
        chunks.back() = std::move(last);
    }
}

std::filesystem::path Walk::Path() const {
    std::filesystem::path path("/");
    for (std::size_t i = 1; i < trail.size(); ++i) path /= PathFromText(trail[i].first);
    if (!node && !name.empty()) path /= PathFromText(name);
    return path;
}

Tree& Tree::Get() {
    static Tree* const tree = new Tree();
    return *tree;
}

Tree::Tree() : root_(NewNode(EntryKind::Directory)) { root_->mode = 0755; }

std::shared_ptr<Node> Tree::NewNode(EntryKind kind) {
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->id = nextId_++;
    if (kind == EntryKind::Directory) node->mode = 0755;
    if (kind == EntryKind::Link) node->mode = 0777;
    return node;
}

void Tree::Place(const std::shared_ptr<Node>& dir, const std::string& name, const std::shared_ptr<Node>& node) {
    dir->entries[name] = node;
    if (node->kind == EntryKind::Directory) node->parent = dir;
}

std::optional<Walk> Tree::Find(const std::filesystem::path& path, bool followLast, std::error_code& error) const {
    Walk walk;
    walk.trail.emplace_back("", root_);
    std::deque<std::string> names = Names(path);
    int links = 0;
    while (!names.empty()) {
        const std::string name = names.front();
        names.pop_front();
        const std::shared_ptr<Node>& here = walk.trail.back().second;
        if (here->kind != EntryKind::Directory) {
            Failed(error, std::errc::not_a_directory);
            return std::nullopt;
        }
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (walk.trail.size() > 1) walk.trail.pop_back();
            continue;
        }
        const auto found = here->entries.find(name);
        const bool last = names.empty();
        if (found == here->entries.end()) {
            if (!last) {
                Failed(error, std::errc::no_such_file_or_directory);
                return std::nullopt;
            }
            walk.parent = here;
            walk.name = name;
            return walk;
        }
        const std::shared_ptr<Node> node = found->second;
        if (node->kind == EntryKind::Link && (!last || followLast)) {
            if (++links > kMaxLinks) {
                Failed(error, std::errc::too_many_symbolic_link_levels);
                return std::nullopt;
            }
            // The link's own names go first; a link from the root starts there again.
            const std::deque<std::string> target = Names(node->target);
            names.insert(names.begin(), target.begin(), target.end());
            if (node->target.has_root_directory()) walk.trail.resize(1);
            continue;
        }
        walk.trail.emplace_back(name, node);
    }
    walk.node = walk.trail.back().second;
    walk.name = walk.trail.back().first;
    walk.parent = walk.trail.size() > 1 ? walk.trail[walk.trail.size() - 2].second : nullptr;
    return walk;
}

bool Tree::Remove(const std::filesystem::path& path, bool directories, std::error_code& error) {
    std::error_code missed;
    const std::optional<Walk> walk = Find(path, false, missed);
    if (!walk) {
        if (missed == std::errc::no_such_file_or_directory) return true;
        error = missed;
        return false;
    }
    if (!walk->node) return true;
    if (walk->node->kind == EntryKind::Directory && !directories) return Failed(error, std::errc::is_a_directory);
    if (!walk->parent) return Failed(error, std::errc::device_or_resource_busy);  // the root stays
    walk->parent->entries.erase(walk->name);
    return true;
}

std::intptr_t Tree::AddFile(std::shared_ptr<OpenFile> file) {
    const std::intptr_t native = nextNative_++;
    files_.emplace(native, std::move(file));
    return native;
}

std::intptr_t Tree::AddDirectory(std::shared_ptr<Node> dir) {
    const std::intptr_t native = nextNative_++;
    directories_.emplace(native, std::move(dir));
    return native;
}

std::shared_ptr<OpenFile> Tree::FindFile(std::intptr_t native) const {
    const auto found = files_.find(native);
    return found == files_.end() ? nullptr : found->second;
}

std::shared_ptr<Node> Tree::FindDirectory(std::intptr_t native) const {
    const auto found = directories_.find(native);
    return found == directories_.end() ? nullptr : found->second;
}

void Tree::CloseFile(std::intptr_t native) {
    const auto found = files_.find(native);
    if (found == files_.end()) return;
    OpenFile& file = *found->second;
    if (--file.handles == 0) {
        if (file.node->lockHolder == &file) file.node->lockHolder = nullptr;
        file.node->sharers.erase(&file);
    }
    files_.erase(found);
}

}  // namespace splash::os::memory
