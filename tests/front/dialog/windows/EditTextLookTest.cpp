// The edit controls' text is the system's normal text colour, and every
// control's strokes are solid: the Latin letters of the dialog's Song face,
// hairlines at its size, were painted light grey by smoothing.
#include <string>

#include "WindowsDialogFixture.h"
#include "support/TextLook.h"
#include "system/app/DialogTemplate.h"

namespace splash::dialog::windows::test {
namespace {

class EditTextLookTest : public WindowsDialogFixture {};

TEST_F(EditTextLookTest, EditsAreInTheSystemsTextColour) {
    Inspect([this] {
        SetPath(u"\\usbdisk\\logo.bmp");
        for (const int id : {IDC_EDIT_PATH, IDC_EDIT_LOG}) {
            EXPECT_EQ(TextColourOf(Item(id)), SystemTextColour()) << id;
        }
    });
}

// The labels are drawn alike, as the face's own bitmaps draw them on a Chinese Windows.
TEST_F(EditTextLookTest, EveryControlsTextIsDrawnInSolidStrokes) {
    Inspect([this] {
        for (const ControlTemplate& control : SplashUpdateDialogTemplate().controls) {
            const DrawnText drawn =
                DrawnWithFontOf(Item(control.id), u"\\usbdisk\\logo.bmp update->### 0x20000 " + std::u16string(control.text));
            EXPECT_GT(drawn.solid, 0) << control.id;
            EXPECT_EQ(drawn.halftone, 0) << control.id << ": pixels neither the text's colour nor the background's";
        }
    });
}

}  // namespace
}  // namespace splash::dialog::windows::test
