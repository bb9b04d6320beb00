#include "system/app/DialogTemplate.h"

#include "system/app/Resources.h"

namespace splash {

namespace {

constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

constexpr ControlTemplate kControls[] = {
    {IDC_BUTTON_BROWSE, ControlKind::PushButton, u"浏览", 171, 7, 50, 14, kButton},
    {IDC_EDIT_PATH, ControlKind::SingleLineEdit, u"", 47, 7, 118, 14,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {IDC_BUTTON_UPDATE, ControlKind::PushButton, u"更新", 171, 24, 50, 14, kButton},
    {IDC_STATIC, ControlKind::StaticText, u"选择图片", 7, 10, 33, 8,
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
    // Not read-only (the user may type into the log), no horizontal scrolling:
    // lines wrap at the control's width.
    {IDC_EDIT_LOG, ControlKind::MultiLineEdit, u"", 7, 42, 213, 72,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE},
};

constexpr DialogTemplate kTemplate{
    IDD_SPLASHUPDATE_DIALOG,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    WS_EX_CAPTIONOKBTN | WS_EX_APPWINDOW,
    u"开机图片修改程序",
    0, 0, 228, 119,
    u"宋体", 9,
    kControls,
};

static_assert(kTemplate.style == 0x90C800C0);
static_assert(kTemplate.extendedStyle == 0x80040000);

}  // namespace

const DialogTemplate& SplashUpdateDialogTemplate() {
    return kTemplate;
}

}  // namespace splash
