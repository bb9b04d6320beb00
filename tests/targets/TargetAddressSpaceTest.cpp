#include "targets/TargetAddressSpace.h"

#include <array>
#include <cstddef>

#include <gtest/gtest.h>

namespace splash::targets {
namespace {

TEST(TargetAddressSpace, NullBufferMapsToTheNullAddress) {
    TargetAddressSpace space;
    int word = 0;
    EXPECT_EQ(space.Map(nullptr, 4), 0u);
    EXPECT_EQ(space.LiveMappings(), 0u);
    EXPECT_EQ(space.Map(&word, sizeof(word)), TargetAddressSpace::kFirstAddress);
    EXPECT_EQ(space.Resolve(0, 0), nullptr);
}

TEST(TargetAddressSpace, ResolvesOnlyRangesInsideOneLiveMapping) {
    TargetAddressSpace space;
    std::array<std::byte, 16> first{};
    std::array<std::byte, 16> second{};
    const TargetAddress a = space.Map(first.data(), first.size());
    const TargetAddress b = space.Map(second.data(), second.size());

    EXPECT_EQ(space.Resolve(a, 16), first.data());
    EXPECT_EQ(space.Resolve(a + 15, 1), first.data() + 15);
    EXPECT_EQ(space.Resolve(a + 1, 16), nullptr);
    EXPECT_EQ(space.Resolve(a + 16, 1), nullptr);  // one past the end names no other buffer
    EXPECT_EQ(space.Resolve(a, 17), nullptr);
    EXPECT_EQ(space.Resolve(b, 16), second.data());
    EXPECT_GT(b, a + 16);

    space.Unmap(a);
    EXPECT_EQ(space.Resolve(a, 1), nullptr);
    EXPECT_EQ(space.Resolve(b, 16), second.data());
    EXPECT_EQ(space.LiveMappings(), 1u);
}

TEST(TargetAddressSpace, EachRequestStartsFromTheFirstAddressAgain) {
    TargetAddressSpace space;
    std::array<std::byte, 64> buffer{};
    const TargetAddress a = space.Map(buffer.data(), buffer.size());
    const TargetAddress b = space.Map(buffer.data(), 8);
    space.Unmap(b);
    space.Unmap(a);
    EXPECT_EQ(space.Map(buffer.data(), 8), TargetAddressSpace::kFirstAddress);
}

}  // namespace
}  // namespace splash::targets
