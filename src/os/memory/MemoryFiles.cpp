#include "os/memory/MemoryFiles.h"

#include <mutex>

#include "os/memory/MemoryTree.h"

namespace splash::os::memory {

namespace {

using Guard = std::lock_guard<std::mutex>;

// Where a new entry goes: nothing at the name yet, its directory there.
std::optional<Walk> FreeName(const std::filesystem::path& at, std::error_code& error) {
    std::optional<Walk> walk = Tree::Get().Find(at, false, error);
    if (walk && walk->node) {
        Failed(error, std::errc::file_exists);
        return std::nullopt;
    }
    return walk;
}

std::shared_ptr<Node> Copy(const Node& from) {
    Tree& tree = Tree::Get();
    std::shared_ptr<Node> copy = tree.NewNode(from.kind);
    copy->mode = from.mode;
    copy->owner = from.owner;
    copy->group = from.group;
    copy->size = from.size;
    copy->chunks = from.chunks;
    copy->target = from.target;
    for (const auto& [name, entry] : from.entries) tree.Place(copy, name, Copy(*entry));
    return copy;
}

}  // namespace

bool MakeLink(const std::filesystem::path& target, const std::filesystem::path& at, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    const std::optional<Walk> walk = FreeName(at, error);
    if (!walk) return false;
    std::shared_ptr<Node> link = Tree::Get().NewNode(EntryKind::Link);
    link->target = target;
    Tree::Get().Place(walk->parent, walk->name, link);
    return true;
}

bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    const std::optional<Walk> source = Tree::Get().Find(from, false, error);
    if (!source) return false;
    if (!source->node) return Failed(error, std::errc::no_such_file_or_directory);
    const std::optional<Walk> target = FreeName(to, error);
    if (!target) return false;
    Tree::Get().Place(target->parent, target->name, Copy(*source->node));
    return true;
}

bool RemoveTree(const std::filesystem::path& path, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    return Tree::Get().Remove(path, true, error);
}

}  // namespace splash::os::memory
