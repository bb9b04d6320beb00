#include "gui/DialogTemplate.h"

#include "app/Resources.h"

namespace splash::gui {

namespace {

constexpr ControlTemplate kControls[] = {
    {IDC_BUTTON_BROWSE, ControlKind::PushButton, u"浏览", 171, 7, 50, 14},
    {IDC_EDIT_PATH, ControlKind::SingleLineEdit, u"", 47, 7, 118, 14},
    {IDC_BUTTON_UPDATE, ControlKind::PushButton, u"更新", 171, 24, 50, 14},
    {IDC_STATIC, ControlKind::StaticText, u"选择图片", 7, 10, 33, 8},
    {IDC_EDIT_LOG, ControlKind::MultiLineEdit, u"", 7, 42, 213, 72},
};

constexpr DialogTemplate kTemplate{
    IDD_SPLASHUPDATE_DIALOG, u"开机图片修改程序", 228, 119, u"宋体", 9, kControls,
};

}  // namespace

const DialogTemplate& SplashUpdateDialogTemplate() {
    return kTemplate;
}

}  // namespace splash::gui
