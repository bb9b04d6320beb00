// The application: one modal update dialog, and the program ends with it.
#pragma once

#include <string>

#include "system/app/DialogWindow.h"
#include "system/platform/Platform.h"

namespace splash {

class SplashUpdateApp {
public:
    SplashUpdateApp(Platform& platform, DialogWindow& window) : platform_(platform), window_(window) {}

    // Runs the dialog to its end; always FALSE, so that the program ends.
    BOOL InitInstance();

    // The program's exit code: the quit request's, 0 when the dialog was closed.
    int ExitCode() const { return window_.QuitCode(); }

private:
    void SetRegistryKey(const char16_t* company) { registryKey_ = company; }

    Platform& platform_;
    DialogWindow& window_;
    std::u16string registryKey_;  // recorded, never written to
};

}  // namespace splash
