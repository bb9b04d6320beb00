// The update dialog: the program's user interface and the context of every
// update it runs.
#pragma once

#include <cstddef>

#include "system/app/DialogWindow.h"
#include "system/app/EditControl.h"
#include "system/app/LogWindow.h"
#include "system/flash/UpdateContext.h"

namespace splash {

inline constexpr std::size_t LOG_MESSAGE_CHARS = 1024;

class SplashUpdateDialog final : public UpdateContext {
public:
    SplashUpdateDialog(Platform& platform, DialogWindow& window, DialogWindow* parent = nullptr);
    ~SplashUpdateDialog() = default;
    SplashUpdateDialog(const SplashUpdateDialog&) = delete;
    SplashUpdateDialog& operator=(const SplashUpdateDialog&) = delete;

    int DoModal() { return window_.DoModal(*this); }

    // Called by the window once it has been created from the template.
    BOOL OnInitDialog();
    void OnBnClickedUpdate();
    void OnBnClickedBrowse();

    int LogFormatted(const char16_t* format, std::span<const FormatArg> args) override;
    NandContext& Nand() override { return nand_; }
    Platform& TargetPlatform() override { return platform_; }

    bool IsConsole() const { return m_bConsole != 0; }
    const char16_t* LastMessage() const { return m_szMessage; }

private:
    void DoDataExchange();
    void WriteShellSetting();

    // Declared in this order, as the dialog has always laid them out.
    BOOL m_bConsole;
    char16_t m_szMessage[LOG_MESSAGE_CHARS];
    NandContext nand_;
    HICON m_hIcon;
    CEdit m_editLog;
    CEdit m_editPath;

    Platform& platform_;
    DialogWindow& window_;
};

}  // namespace splash
