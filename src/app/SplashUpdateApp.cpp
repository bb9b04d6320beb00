#include "app/SplashUpdateApp.h"

#include "app/SplashUpdateDialog.h"

namespace splash {

BOOL SplashUpdateApp::InitInstance() {
    SetRegistryKey(u"Local AppWizard-Generated Applications");
    SplashUpdateDialog dialog(os_, window_);
    dialog.DoModal();
    return FALSE;
}

}  // namespace splash
