// The Win32 calls behind the Windows dialog, as plain C++ functions.
//
// The system's headers name Windows types and constants in namespace splash
// that <windows.h> defines as macros, so the two never meet in one file: the
// calls are made in Win32Calls.cpp, which includes <windows.h> and the
// standard library only, and the rest of the dialog reaches them through
// this header, in standard types. A window is an opaque handle (an HWND),
// text is UTF-16 (wchar_t on Windows has the same 16-bit units).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace splash::dialog::windows::calls {

using WindowHandle = void*;            // an HWND; null for none
using IconHandle = std::uintptr_t;     // an HICON; 0 for none
using CursorHandle = std::uintptr_t;   // an HCURSOR; 0 for none

// What the dialog procedure hands on.
class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    // WM_INITDIALOG: the dialog's window exists, its controls too.
    virtual void OnInitDialog(WindowHandle dialog) = 0;
    // WM_COMMAND from a control other than OK and Cancel.
    virtual void OnCommand(int id, int notification) = 0;
    // The message PostSteps posted, taken from the dialog's own modal loop.
    virtual void OnSteps() {}
};

// Posts the dialog a message of the program's own that its handler's
// OnSteps answers: work to do once the modal loop runs.
bool PostSteps(WindowHandle dialog);

// No dialog window could be made at all: there is no desktop to show it on,
// say (a service's session), which is this host's display that cannot be used.
class NoDialogWindow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the dialog in `templateBytes` (a DLGTEMPLATE on a 4-byte boundary)
// modally with DialogBoxIndirectParamW, owned by no window. OK and Cancel
// (Enter, Escape, the close box) end it with IDOK and IDCANCEL. Answers
// DialogBoxIndirectParamW's result; throws NoDialogWindow, with the reason,
// when no dialog window could be created at all.
std::intptr_t RunModalDialog(const std::vector<std::uint8_t>& templateBytes, DialogHandler& handler);
// The dialog being run, or null; for a test that acts on it from inside its loop.
WindowHandle ActiveDialog();
bool EndDialog(WindowHandle dialog, std::intptr_t result);

WindowHandle DialogItem(WindowHandle dialog, int id);
int DialogItemId(WindowHandle control);
std::u16string ClassName(WindowHandle window);
std::uint32_t Style(WindowHandle window);
std::uint32_t ExtendedStyle(WindowHandle window);
// Sets the extended style; with `flags` not 0, SetWindowPos applies them
// without moving, sizing or reordering the window, as frame changes need.
void SetExtendedStyle(WindowHandle window, std::uint32_t style, unsigned flags);
bool IsVisible(WindowHandle window);
// Shows the window where it is, without activating anything else.
void Show(WindowHandle window);
// The window before this one among its siblings, in their order (a dialog's: the template's); null for none.
WindowHandle PreviousSibling(WindowHandle window);

int TextLength(WindowHandle window);
int GetText(WindowHandle window, char16_t* buffer, int maxCount);
bool SetText(WindowHandle window, const char16_t* text);
std::intptr_t Send(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
bool Post(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
bool SetPosition(WindowHandle window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                 unsigned flags);

struct Rect {
    int left, top, right, bottom;
};
Rect ClientRect(WindowHandle window);
// A window's rectangle in its parent's client coordinates (the screen's for a top-level one).
Rect RectInParent(WindowHandle window);
// The dialog units' rectangle in pixels, as the dialog's font scales them.
Rect MapDialogRect(WindowHandle dialog, Rect dialogUnits);

void PostQuit(int exitCode);
// Takes a quit request out of this thread's queue: a modal loop that ends on
// one posts it again for the loop outside, and this program has none.
void DropPostedQuit();

// The icon resource with this id of the program's own module; 0 when it has none.
IconHandle LoadProgramIcon(int resourceId);
// The icon's image size in pixels (0 when there is no icon).
int IconWidth(IconHandle icon);

// While the program is busy on the one thread.
bool Enable(WindowHandle window, bool enabled);
bool IsEnabled(WindowHandle window);
WindowHandle Focus();
void SetFocus(WindowHandle window);
// The system's wait cursor, set now; answers the cursor it replaces.
CursorHandle ShowWaitCursor();
void SetCursor(CursorHandle cursor);
// Paints the window now, without handing on any input.
void PaintNow(WindowHandle window);
// Drops the keyboard and mouse input queued for this thread.
void DropQueuedInput();
// Hands on the messages queued for this thread, the input included.
void PumpMessages();

// A font made for the program's windows, deleted with this object; it must
// outlive the windows that draw with it.
class OwnedFont {
public:
    explicit OwnedFont(std::uintptr_t font = 0) : font_(font) {}
    ~OwnedFont();
    OwnedFont(const OwnedFont&) = delete;
    OwnedFont& operator=(const OwnedFont&) = delete;
    std::uintptr_t handle() const { return font_; }

private:
    std::uintptr_t font_;  // an HFONT; 0 for none
};

// The font `control` draws with (the dialog's, from the template), made
// again to be drawn without smoothing: every pixel of a stroke in the text
// colour itself. The Song face's Latin letters are hairlines at the dialog's
// size, which smoothing paints in light grey; a Chinese Windows draws them
// from the face's own bitmaps, solid. A font of 0 when it cannot be made.
std::unique_ptr<OwnedFont> UnsmoothedFontOf(WindowHandle control);
// Has `control` draw with `font` from now on, and repaints it.
void SetFont(WindowHandle control, const OwnedFont& font);

// The common open-file dialog.
struct OpenFileRequest {
    WindowHandle owner;
    std::u16string filter;            // NUL-separated pairs, ended by two NULs; empty for none
    std::u16string initialDirectory;  // empty for the current one
    std::u16string defaultExtension;  // empty for none
    std::u16string fileName;          // empty for none
    std::uint32_t flags;              // OFN_* flags
};
// True with the chosen file's full path when the user chose one.
bool RunOpenFileDialog(const OpenFileRequest& request, std::u16string& chosenPath);

// A message box with an error's icon and an OK button, owned by no window.
void ShowErrorBox(const std::u16string& caption, const std::u16string& text);

}  // namespace splash::dialog::windows::calls
