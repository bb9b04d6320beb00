// Template 102 as the dialog manager reads it from memory, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "front/dialog/windows/DialogTemplateBytes.h"
#include "system/app/DialogTemplate.h"

namespace splash::dialog::windows {
namespace {

std::uint32_t ReadWord(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes.at(at) | (bytes.at(at + 1) << 8);
}

std::uint32_t ReadDoubleWord(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return ReadWord(bytes, at) | (ReadWord(bytes, at + 2) << 16);
}

std::u16string ReadText(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::u16string text;
    for (; ReadWord(bytes, at) != 0; at += 2) text += static_cast<char16_t>(ReadWord(bytes, at));
    return text;
}

struct Field {
    std::size_t offset;
    int bits;  // 16 or 32
    std::uint32_t value;
    const char* what;
};

// Every item starts on a 4-byte boundary: the header's font face ends at 48,
// and the items at 48, 80, 116, 144 and 176. The label goes just before the
// path box, which takes its name from it.
constexpr Field kFields[] = {
    {0, 32, 0x90C800C0, "dialog style: popup, visible, caption, system menu, modal frame, font"},
    {4, 32, 0x00040000, "extended style: app window (the caption's OK button is the board's alone)"},
    {8, 16, 5, "item count"},
    {10, 16, 0, "x"},
    {12, 16, 0, "y"},
    {14, 16, 228, "cx"},
    {16, 16, 119, "cy"},
    {18, 16, 0, "no menu"},
    {20, 16, 0, "the predefined dialog class"},
    {40, 16, 9, "font points"},
    // Browse
    {48, 32, 0x50010000, "Browse: child, visible, tab stop, push button"},
    {52, 32, 0, "Browse: extended style"},
    {56, 16, 171, "Browse: x"},
    {58, 16, 7, "Browse: y"},
    {60, 16, 50, "Browse: cx"},
    {62, 16, 14, "Browse: cy"},
    {64, 16, 1000, "Browse: id"},
    {66, 16, 0xFFFF, "Browse: class by atom"},
    {68, 16, 0x0080, "Browse: Button"},
    {76, 16, 0, "Browse: creation data"},
    {78, 16, 0, "padding"},
    // The label, just before the path box it names
    {80, 32, 0x50020000, "label: child, visible, group, left-aligned"},
    {88, 16, 7, "label: x"},
    {90, 16, 10, "label: y"},
    {92, 16, 33, "label: cx"},
    {94, 16, 8, "label: cy"},
    {96, 16, 0xFFFF, "label: id IDC_STATIC"},
    {100, 16, 0x0082, "label: Static"},
    {112, 16, 0, "label: creation data"},
    // The path box
    {116, 32, 0x50810080, "path: child, visible, border, tab stop, auto h-scroll"},
    {124, 16, 47, "path: x"},
    {126, 16, 7, "path: y"},
    {128, 16, 118, "path: cx"},
    {130, 16, 14, "path: cy"},
    {132, 16, 1001, "path: id"},
    {134, 16, 0xFFFF, "path: class by atom"},
    {136, 16, 0x0081, "path: Edit"},
    {138, 16, 0, "path: empty text"},
    {140, 16, 0, "path: creation data"},
    {142, 16, 0, "padding"},
    // Update
    {144, 32, 0x50010000, "Update: child, visible, tab stop, push button"},
    {152, 16, 171, "Update: x"},
    {154, 16, 24, "Update: y"},
    {156, 16, 50, "Update: cx"},
    {158, 16, 14, "Update: cy"},
    {160, 16, 1002, "Update: id"},
    {164, 16, 0x0080, "Update: Button"},
    {172, 16, 0, "Update: creation data"},
    // The log
    {176, 32, 0x50A10004, "log: child, visible, border, v-scroll, tab stop, multi-line; not read-only"},
    {180, 32, 0, "log: extended style"},
    {184, 16, 7, "log: x"},
    {186, 16, 42, "log: y"},
    {188, 16, 213, "log: cx"},
    {190, 16, 72, "log: cy"},
    {192, 16, 1003, "log: id"},
    {194, 16, 0xFFFF, "log: class by atom"},
    {196, 16, 0x0081, "log: Edit"},
    {198, 16, 0, "log: empty text"},
    {200, 16, 0, "log: creation data"},
};

TEST(DialogTemplateBytes, EveryFieldInItsPlace) {
    const std::vector<std::uint8_t> bytes = BuildDialogTemplateBytes(SplashUpdateDialogTemplate());
    ASSERT_EQ(bytes.size(), 202u);
    for (const Field& field : kFields) {
        const std::uint32_t value =
            field.bits == 32 ? ReadDoubleWord(bytes, field.offset) : ReadWord(bytes, field.offset);
        EXPECT_EQ(value, field.value) << field.what << " at " << field.offset;
    }
}

TEST(DialogTemplateBytes, TextsInUtf16WithTheirTerminators) {
    const std::vector<std::uint8_t> bytes = BuildDialogTemplateBytes(SplashUpdateDialogTemplate());
    const struct {
        std::size_t offset;
        std::u16string text;
    } texts[] = {
        {22, u"开机图片修改程序"}, {42, u"宋体"}, {70, u"浏览"}, {102, u"选择图片"}, {166, u"更新"},
    };
    for (const auto& [offset, text] : texts) {
        EXPECT_EQ(ReadText(bytes, offset), text) << "at " << offset;
        EXPECT_EQ(ReadWord(bytes, offset + 2 * text.size()), 0u) << "terminator after " << offset;
    }
}

TEST(DialogTemplateBytes, ItemsFollowTheirTextOnTheNextFourByteBoundary) {
    // A caption and a text of every length parity: each item still starts on a boundary.
    constexpr ControlTemplate controls[] = {
        {7, ControlKind::StaticText, u"a", 1, 2, 3, 4, WS_CHILD},
        {8, ControlKind::MultiLineEdit, u"ab", -1, -2, 3, 4, WS_CHILD | ES_READONLY},
        {9, ControlKind::PushButton, u"", 0, 0, 1, 1, WS_CHILD},
    };
    const DialogTemplate odd{1, WS_POPUP, 0, u"abc", 0, 0, 10, 10, u"", 0, controls};
    const std::vector<std::uint8_t> bytes = BuildDialogTemplateBytes(odd);
    // No DS_SETFONT: no font; the caption "abc" ends at 30, the first item starts at 32.
    EXPECT_EQ(ReadDoubleWord(bytes, 32), WS_CHILD);
    EXPECT_EQ(ReadWord(bytes, 48), 7u);
    EXPECT_EQ(ReadWord(bytes, 52), kStaticClassAtom);
    // "a" ends at 58, the creation data at 60: the next item starts at 60.
    EXPECT_EQ(ReadDoubleWord(bytes, 60), WS_CHILD | ES_READONLY);
    EXPECT_EQ(ReadWord(bytes, 68), 0xFFFFu) << "x -1";
    EXPECT_EQ(ReadWord(bytes, 70), 0xFFFEu) << "y -2";
    EXPECT_EQ(ReadWord(bytes, 76), 8u);
    EXPECT_EQ(ReadWord(bytes, 80), kEditClassAtom);
    // "ab" ends at 88, the creation data at 90: padding up to 92.
    EXPECT_EQ(ReadWord(bytes, 90), 0u);
    EXPECT_EQ(ReadDoubleWord(bytes, 92), WS_CHILD);
    EXPECT_EQ(ReadWord(bytes, 108), 9u);
    EXPECT_EQ(ReadWord(bytes, 112), kButtonClassAtom);
    EXPECT_EQ(bytes.size(), 118u);
    EXPECT_EQ(ReadWord(bytes, 8), 3u);
}

}  // namespace
}  // namespace splash::dialog::windows
