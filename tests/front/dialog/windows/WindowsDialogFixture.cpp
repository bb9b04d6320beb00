#include "WindowsDialogFixture.h"

namespace splash::dialog::windows::test {

WindowsDialogFixture::WindowsDialogFixture() {
    // The common dialog would wait for a user who is not there.
    window.fileChooser = [](const calls::OpenFileRequest&, std::u16string&) {
        ADD_FAILURE() << "the file chooser was opened";
        return IDCANCEL;
    };
}

int WindowsDialogFixture::Run(const std::function<void()>& steps) {
    window.whileShown = [this, &steps] {
        steps();
        // After whatever the steps posted, and what that posted in turn.
        CloseAfter(kRoundsToClose);
    };
    const int result = dialog.DoModal();
    window.whileShown = nullptr;  // a closer left over from a dialog that ended
    return result;
}

void WindowsDialogFixture::CloseAfter(int rounds) {
    if (window.window() == nullptr) return;
    window.whileShown = [this, rounds] {
        if (rounds > 0) return CloseAfter(rounds - 1);
        ADD_FAILURE() << "the dialog is still open after the test's steps";
        calls::EndDialog(window.window(), IDCANCEL);
    };
    calls::PostSteps(window.window());
}

void WindowsDialogFixture::Inspect(const std::function<void()>& steps) {
    Run([this, &steps] {
        steps();
        calls::EndDialog(window.window(), IDOK);
    });
}

calls::WindowHandle WindowsDialogFixture::Item(int id) const {
    return calls::DialogItem(window.window(), static_cast<std::uint16_t>(id));
}

void WindowsDialogFixture::SetPath(const std::u16string& text) {
    calls::SetText(Item(IDC_EDIT_PATH), text.c_str());
}

void WindowsDialogFixture::Click(int buttonId) {
    calls::Send(Item(buttonId), kBmClick, 0, 0);
}

}  // namespace splash::dialog::windows::test
