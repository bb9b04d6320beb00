#include "system/app/SplashUpdateDialog.h"

#include "system/app/Resources.h"
#include "system/platform/LogMessages.h"
#include "system/splash/SplashUpdate.h"

namespace splash {

namespace {

constexpr char16_t kPictureFilter[] = u"bmp|*.bmp|";

}  // namespace

SplashUpdateDialog::SplashUpdateDialog(Platform& platform, DialogWindow& window,
                                       [[maybe_unused]] DialogWindow* parent)
    : m_bConsole(FALSE), m_szMessage{}, m_hIcon(window.LoadIconW(IDI_SPLASHUPDATE)),
      platform_(platform), window_(window) {
    nand_.NandFlashInfoPtr = &nand_.NandFlashInfo;
}

BOOL SplashUpdateDialog::OnInitDialog() {
    char16_t* commandLine = platform_.GetCommandLineW();
    const bool headless = commandLine[0] != u'\0';
    if (headless) {
        m_bConsole = TRUE;  // before anything is logged
        window_.SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_HIDEWINDOW);
        window_.ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW, 0);
        // The exit code tells a script whether the picture was written.
        const BOOL written = splash::RunSplashUpdate(*this, commandLine);
        window_.PostQuitMessage(written ? 0 : 1);
    }

    DoDataExchange();
    window_.SendMessageW(WM_SETICON, ICON_BIG, static_cast<LPARAM>(m_hIcon));
    window_.SendMessageW(WM_SETICON, ICON_SMALL, static_cast<LPARAM>(m_hIcon));

    if (!headless) {
        m_bConsole = FALSE;
        LogPrintf(kUsageNote);
    }
    WriteShellSetting();
    return TRUE;
}

void SplashUpdateDialog::DoDataExchange() {
    if (EditControl* log = window_.GetDlgItem(IDC_EDIT_LOG)) m_editLog.Attach(*log);
    if (EditControl* path = window_.GetDlgItem(IDC_EDIT_PATH)) m_editPath.Attach(*path);
}

void SplashUpdateDialog::OnBnClickedUpdate() {
    char16_t path[MAX_PATH];
    m_editPath.GetWindowText(path, MAX_PATH);
    splash::RunSplashUpdate(*this, path);
}

void SplashUpdateDialog::OnBnClickedBrowse() {
    const FileDialogSettings settings{nullptr, nullptr, OFN_FILEMUSTEXIST, kPictureFilter};
    std::u16string chosen;
    if (window_.RunFileDialog(settings, chosen) == IDOK) m_editPath.SetWindowText(chosen.c_str());
}

void SplashUpdateDialog::WriteShellSetting() {
    static constexpr const char16_t* kKeys[] = {
        u"Software\\Microsoft\\Shell",
        u"Software\\Microsoft\\Shell\\FileExplorer",
        u"Software\\Microsoft\\Shell\\FileExplorer\\Settings",
    };
    for (const char16_t* subKey : kKeys) {
        HKEY key = NULL_HKEY;
        if (platform_.RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
            DWORD disposition = 0;
            if (platform_.RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS) {
                continue;  // neither opened nor created: nothing to set or close
            }
        }
        if (subKey == kKeys[2]) {
            const DWORD showExtensions = 1;
            platform_.RegSetValueExW(key, u"ShowExt", 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&showExtensions),
                               sizeof(showExtensions));
        }
        platform_.RegCloseKey(key);
    }
}

}  // namespace splash
