// This file includes <windows.h> and the standard library only.
#include "support/TextLook.h"

#include <windows.h>

namespace splash::dialog::windows::test {

// Asks GDI how an edit control or a font looks, without reading the screen. The colour comes from
// sending the control's parent the message an edit sends before it paints; the font is judged by
// drawing into a bitmap in memory and counting its pixels. Window handles come in as void*, so
// callers need no Windows type.
std::uint32_t SystemTextColour() { return GetSysColor(COLOR_WINDOWTEXT); }

std::uint32_t TextColourOf(void* edit) {
    const HWND control = static_cast<HWND>(edit);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const bool asStatic = (style & ES_READONLY) != 0 || !IsWindowEnabled(control);
    HDC dc = GetDC(control);
    // Something no handler leaves by chance: what it sets shows.
    SetTextColor(dc, RGB(1, 2, 3));
    SendMessageW(GetParent(control), asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(control));
    // If the parent sets no colour, the result is the marker RGB(1, 2, 3), which is 0x00030201 as
    // a COLORREF.
    const COLORREF colour = GetTextColor(dc);
    ReleaseDC(control, dc);
    return colour;
}

DrawnText DrawnWithFontOf(void* control, const std::u16string& text) {
    constexpr int kWidth = 400;
    constexpr int kHeight = 40;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel the rows have no padding, so the loop below can read the bitmap as one
    // array of 400 * 40 = 16000 values.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(static_cast<HWND>(control), WM_GETFONT, 0, 0));
    // A control answers WM_GETFONT with null when it uses the system font.
    const HGDIOBJ oldFont = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 2, 2, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()));
    // GDI may hold drawing calls back in a batch; they must be finished before the pixels are read
    // from memory.
    GdiFlush();
    DrawnText drawn;
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        // The top byte carries no colour and is masked off. A grey such as 0x808080 counts as
        // halftone, white as neither.
        const std::uint32_t rgb = pixels[i] & 0xFFFFFF;
        if (rgb == 0) {
            ++drawn.solid;
        } else if (rgb != 0xFFFFFF) {
            ++drawn.halftone;
        }
    }
    // The bitmap must be out of the device context before it is deleted. The font is not deleted,
    // since it belongs to the control or the system.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return drawn;
}

}  // namespace splash::dialog::windows::test
