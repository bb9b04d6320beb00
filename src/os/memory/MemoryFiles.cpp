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

bool FillFile(const std::filesystem::path& path, std::uint64_t bytes, std::uint8_t byte, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    const std::optional<Walk> walk = FreeName(path, error);
    if (!walk) return false;
    std::shared_ptr<Node> file = Tree::Get().NewNode(EntryKind::Regular);
    file->Fill(bytes, byte);
    Tree::Get().Place(walk->parent, walk->name, file);
    return true;
}

bool RemoveTree(const std::filesystem::path& path, std::error_code& error) {
    const Guard guard(Tree::Get().mutex());
    return Tree::Get().Remove(path, true, error);
}

}  // namespace splash::os::memory
