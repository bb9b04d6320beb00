// The program's resource and control ids.
#pragma once

namespace splash {

inline constexpr int IDD_SPLASHUPDATE_DIALOG = 102;
inline constexpr int IDI_SPLASHUPDATE = 128;
inline constexpr int IDC_BUTTON_BROWSE = 1000;
inline constexpr int IDC_EDIT_PATH = 1001;
inline constexpr int IDC_BUTTON_UPDATE = 1002;
inline constexpr int IDC_EDIT_LOG = 1003;

// The project's version, as the build gives it (CMakeLists.txt's project()).
inline constexpr char PROGRAM_VERSION[] = SPLASH_VERSION;

}  // namespace splash
