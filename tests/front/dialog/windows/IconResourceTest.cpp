// Icon 128 as the program carries it: one icon group with two images, 32x32
// in 16 colours and 16x16 in 256 colours. This file includes <windows.h> and
// no header of the system's.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

#pragma pack(push, 2)
// Packing to 2 bytes makes an entry 14 bytes, as it is in the resource. With default alignment it
// would be 16, and the second entry would be read from the wrong place.
struct GroupIconEntry {  // GRPICONDIRENTRY
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytesInResource;
    WORD id;
};
struct GroupIconHeader {  // GRPICONDIR, before its entries
    WORD reserved, type, count;
};
#pragma pack(pop)

TEST(IconResource, OneGroupOfTwoImages32In16ColoursThen16In256) {
    HMODULE program = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(found, nullptr);
    // The pointer leads into the loaded module's own resource data, so there is nothing to free.
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(program, found)));
    ASSERT_NE(bytes, nullptr);
    GroupIconHeader header;
    std::memcpy(&header, bytes, sizeof(header));
    EXPECT_EQ(header.type, 1);
    // Must stop the test on any other count, because the copy below reads exactly two entries.
    ASSERT_EQ(header.count, 2);
    std::vector<GroupIconEntry> entries(2);
    // The entries follow the 6-byte header directly: 28 bytes, from offset 6 to 34.
    std::memcpy(entries.data(), bytes + sizeof(header), 2 * sizeof(GroupIconEntry));
    EXPECT_EQ(entries[0].width, 32);
    EXPECT_EQ(entries[0].height, 32);
    EXPECT_EQ(entries[0].colourCount, 16);
    EXPECT_EQ(entries[0].bitCount, 4);
    EXPECT_EQ(entries[1].width, 16);
    EXPECT_EQ(entries[1].height, 16);
    // The count is a single byte and cannot hold 256, so 0 stands for it and bitCount tells the
    // depth.
    EXPECT_EQ(entries[1].colourCount, 0);  // 256
    EXPECT_EQ(entries[1].bitCount, 8);
}

TEST(IconResource, EachSizeLoadsItsOwnImage) {
    for (int size : {32, 16}) {
        HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128),
                                                   IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colours{};
        GetObjectW(info.hbmColor, sizeof(colours), &colours);
        EXPECT_EQ(colours.bmWidth, size);
        EXPECT_EQ(colours.bmHeight, size);
        // GetIconInfo makes new copies of both bitmaps, which the caller must delete. The icon was
        // loaded without LR_SHARED, so it has to be destroyed here as well.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

}  // namespace
