// A dialog on the scripted platform, run modally with test steps inside its loop.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "DialogUpdateCase.h"
#include "FakePlatform.h"
#include "front/dialog/qt/QtDialogWindow.h"
#include "front/dialog/qt/QtLogEditControl.h"
#include "system/app/Resources.h"

namespace splash::dialog::qt::test {

using splash::testing::kBadParameter;
using splash::testing::kUsageNote;
using splash::testing::kWrittenMessages;

inline constexpr char kUsbDiskDirectory[] = "/host/board/usbdisk";

class DialogFixture : public ::testing::Test {
protected:
    DialogFixture();
    // Every run through the window leaves the platform as the engine's own tests demand.
    void TearDown() override {
        EXPECT_EQ(board.faults, std::vector<std::string>{}) << "the platform was misused";
    }

    // Runs the dialog; `steps` act on it from inside its modal loop and are
    // expected to end it. A dialog they leave open fails the test and is closed.
    int Run(const std::function<void()>& steps);
    // Runs `steps` inside the modal loop, then closes the dialog.
    void Inspect(const std::function<void()>& steps);

    QPushButton* Button(int id) const;
    QLineEdit* PathBox() const;
    QPlainTextEdit* LogBox() const;
    std::u16string LogText() const { return window.log()->Text(); }

    void TypePath(const QString& text);
    void Click(int buttonId);

    splash::testing::FakePlatform board;
    QtDialogWindow window{kUsbDiskDirectory};
};

}  // namespace splash::dialog::qt::test
