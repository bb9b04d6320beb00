// The real Win32 calls; this file includes <windows.h> and the standard library only.
#include "front/dialog/windows/Win32Calls.h"

#include <windows.h>
#include <commdlg.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace splash::dialog::windows::calls {

namespace {

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
const wchar_t* Wide(const std::u16string& text) {
    return text.empty() ? nullptr : reinterpret_cast<const wchar_t*>(text.c_str());
}
HWND Window(WindowHandle window) { return static_cast<HWND>(window); }

// The dialog the one thread runs now, and an exception a handler let out:
// it may not cross the dialog manager's frames, so it waits until the
// dialog has ended.
HWND activeDialog = nullptr;
bool dialogCreated = false;  // the run's window got as far as WM_INITDIALOG
constexpr UINT kStepsMessage = WM_APP + 1;
std::exception_ptr handlerFailure;

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
            case WM_INITDIALOG: {
                SetWindowLongPtrW(dialog, DWLP_USER, lParam);
                activeDialog = dialog;
                dialogCreated = true;
                reinterpret_cast<DialogHandler*>(lParam)->OnInitDialog(dialog);
                return TRUE;  // the focus goes to the first control in tab order
            }
            case WM_COMMAND: {
                const int id = LOWORD(wParam);
                if (id == IDOK || id == IDCANCEL) {
                    ::EndDialog(dialog, id);
                    return TRUE;
                }
                auto* handler = reinterpret_cast<DialogHandler*>(GetWindowLongPtrW(dialog, DWLP_USER));
                if (handler != nullptr) handler->OnCommand(id, HIWORD(wParam));
                return TRUE;
            }
            case kStepsMessage: {
                auto* handler = reinterpret_cast<DialogHandler*>(GetWindowLongPtrW(dialog, DWLP_USER));
                if (handler != nullptr) handler->OnSteps();
                return TRUE;
            }
            default:
                return FALSE;
        }
    } catch (...) {
        handlerFailure = std::current_exception();
        ::EndDialog(dialog, -1);
        return TRUE;
    }
}

}  // namespace

std::intptr_t RunModalDialog(const std::vector<std::uint8_t>& templateBytes, DialogHandler& handler) {
    HWND outer = activeDialog;
    handlerFailure = nullptr;
    const bool outerCreated = std::exchange(dialogCreated, false);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(templateBytes.data()), nullptr,
        DialogProcedure, reinterpret_cast<LPARAM>(&handler));
    const DWORD error = GetLastError();
    const bool created = std::exchange(dialogCreated, outerCreated);
    activeDialog = outer;
    if (handlerFailure) std::rethrow_exception(std::exchange(handlerFailure, nullptr));
    // No window at all (no desktop to show it on, say): the program did not
    // run its dialog, and must not end as if the user had closed it.
    if (result == -1 && !created) {
        throw NoDialogWindow("the dialog window could not be created (Windows error " +
                                 std::to_string(error) + ")");
    }
    return result;
}

WindowHandle ActiveDialog() { return activeDialog; }

bool PostSteps(WindowHandle dialog) { return PostMessageW(Window(dialog), kStepsMessage, 0, 0) != FALSE; }

bool EndDialog(WindowHandle dialog, std::intptr_t result) {
    return ::EndDialog(Window(dialog), result) != FALSE;
}

WindowHandle DialogItem(WindowHandle dialog, int id) { return GetDlgItem(Window(dialog), id); }

int DialogItemId(WindowHandle control) { return GetDlgCtrlID(Window(control)); }

std::u16string ClassName(WindowHandle window) {
    wchar_t name[256] = {};
    const int length = GetClassNameW(Window(window), name, 256);
    return std::u16string(reinterpret_cast<const char16_t*>(name), length > 0 ? length : 0);
}

std::uint32_t Style(WindowHandle window) {
    return static_cast<std::uint32_t>(GetWindowLongW(Window(window), GWL_STYLE));
}

std::uint32_t ExtendedStyle(WindowHandle window) {
    return static_cast<std::uint32_t>(GetWindowLongW(Window(window), GWL_EXSTYLE));
}

void SetExtendedStyle(WindowHandle window, std::uint32_t style, unsigned flags) {
    SetWindowLongW(Window(window), GWL_EXSTYLE, static_cast<LONG>(style));
    if (flags != 0) {
        ::SetWindowPos(Window(window), nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    }
}

bool IsVisible(WindowHandle window) { return IsWindowVisible(Window(window)) != FALSE; }

void Show(WindowHandle window) { ShowWindow(Window(window), SW_SHOW); }

WindowHandle PreviousSibling(WindowHandle window) { return GetWindow(Window(window), GW_HWNDPREV); }

int TextLength(WindowHandle window) { return GetWindowTextLengthW(Window(window)); }

int GetText(WindowHandle window, char16_t* buffer, int maxCount) {
    return GetWindowTextW(Window(window), reinterpret_cast<wchar_t*>(buffer), maxCount);
}

bool SetText(WindowHandle window, const char16_t* text) {
    return SetWindowTextW(Window(window), Wide(text)) != FALSE;
}

std::intptr_t Send(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return SendMessageW(Window(window), message, wParam, lParam);
}

bool Post(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return PostMessageW(Window(window), message, wParam, lParam) != FALSE;
}

bool SetPosition(WindowHandle window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                 unsigned flags) {
    return ::SetWindowPos(Window(window), reinterpret_cast<HWND>(insertAfter), x, y, cx, cy, flags) !=
           FALSE;
}

Rect ClientRect(WindowHandle window) {
    RECT rect{};
    GetClientRect(Window(window), &rect);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

Rect RectInParent(WindowHandle window) {
    RECT rect{};
    GetWindowRect(Window(window), &rect);
    if (HWND parent = GetParent(Window(window)); parent != nullptr && (Style(window) & WS_CHILD)) {
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    }
    return {rect.left, rect.top, rect.right, rect.bottom};
}

Rect MapDialogRect(WindowHandle dialog, Rect dialogUnits) {
    RECT rect{dialogUnits.left, dialogUnits.top, dialogUnits.right, dialogUnits.bottom};
    ::MapDialogRect(Window(dialog), &rect);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

void PostQuit(int exitCode) { PostQuitMessage(exitCode); }

void DropPostedQuit() {
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

IconHandle LoadProgramIcon(int resourceId) {
    return reinterpret_cast<IconHandle>(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId)));
}

int IconWidth(IconHandle icon) {
    ICONINFO info{};
    if (icon == 0 || !GetIconInfo(reinterpret_cast<HICON>(icon), &info)) return 0;
    BITMAP bitmap{};
    GetObjectW(info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

bool Enable(WindowHandle window, bool enabled) {
    return EnableWindow(Window(window), enabled ? TRUE : FALSE) != FALSE;
}

bool IsEnabled(WindowHandle window) { return IsWindowEnabled(Window(window)) != FALSE; }

WindowHandle Focus() { return GetFocus(); }

void SetFocus(WindowHandle window) { ::SetFocus(Window(window)); }

CursorHandle ShowWaitCursor() {
    const HCURSOR wait = LoadCursorW(nullptr, MAKEINTRESOURCEW(32514));  // IDC_WAIT, in its wide form
    return reinterpret_cast<CursorHandle>(::SetCursor(wait));
}

void SetCursor(CursorHandle cursor) { ::SetCursor(reinterpret_cast<HCURSOR>(cursor)); }

void PaintNow(WindowHandle window) { UpdateWindow(Window(window)); }

void DropQueuedInput() {
    MSG message;
    const UINT ranges[][2] = {{WM_KEYFIRST, WM_KEYLAST},
                              {WM_MOUSEFIRST, WM_MOUSELAST},
                              {WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK}};
    for (const auto& range : ranges) {
        while (PeekMessageW(&message, nullptr, range[0], range[1], PM_REMOVE)) {
        }
    }
}

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (activeDialog != nullptr && IsDialogMessageW(activeDialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

OwnedFont::~OwnedFont() {
    if (font_ != 0) DeleteObject(reinterpret_cast<HFONT>(font_));
}

std::unique_ptr<OwnedFont> UnsmoothedFontOf(WindowHandle control) {
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(Window(control), WM_GETFONT, 0, 0));
    if (font == nullptr) font = GetStockObject(SYSTEM_FONT);
    LOGFONTW face{};
    if (GetObjectW(font, sizeof(face), &face) != sizeof(face)) return std::make_unique<OwnedFont>();
    face.lfQuality = NONANTIALIASED_QUALITY;
    return std::make_unique<OwnedFont>(reinterpret_cast<std::uintptr_t>(CreateFontIndirectW(&face)));
}

void SetFont(WindowHandle control, const OwnedFont& font) {
    if (font.handle() == 0) return;
    SendMessageW(Window(control), WM_SETFONT, static_cast<WPARAM>(font.handle()), TRUE);
}

bool RunOpenFileDialog(const OpenFileRequest& request, std::u16string& chosenPath) {
    // The chooser's buffer holds a full path, as the framework's does.
    wchar_t file[MAX_PATH] = {};
    if (!request.fileName.empty()) {
        lstrcpynW(file, Wide(request.fileName), MAX_PATH);
    }
    OPENFILENAMEW settings{};
    settings.lStructSize = sizeof(settings);
    settings.hwndOwner = Window(request.owner);
    settings.lpstrFilter = Wide(request.filter);
    settings.nFilterIndex = request.filter.empty() ? 0 : 1;
    settings.lpstrFile = file;
    settings.nMaxFile = MAX_PATH;
    settings.lpstrInitialDir = Wide(request.initialDirectory);
    settings.lpstrDefExt = Wide(request.defaultExtension);
    // The program's paths are its own: the chooser leaves the current directory as it was.
    settings.Flags = request.flags | OFN_EXPLORER | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&settings)) return false;
    chosenPath.assign(reinterpret_cast<const char16_t*>(file));
    return true;
}

void ShowErrorBox(const std::u16string& caption, const std::u16string& text) {
    MessageBoxW(nullptr, Wide(text), Wide(caption), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace splash::dialog::windows::calls
