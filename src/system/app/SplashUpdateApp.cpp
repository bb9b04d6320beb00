#include "system/app/SplashUpdateApp.h"

#include "system/app/SplashUpdateDialog.h"

namespace splash {

BOOL SplashUpdateApp::InitInstance() {
    SetRegistryKey(u"Local AppWizard-Generated Applications");
    SplashUpdateDialog dialog(platform_, window_);
    dialog.DoModal();
    return FALSE;
}

}  // namespace splash
