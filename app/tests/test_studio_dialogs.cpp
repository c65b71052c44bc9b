// The name and confirmation dialogs the studio and the program's lists share, and the studio's
// transport strip: worked with the keyboard and mouse as the operator works them.
#include "app/common/InputDialog.h"
#include "app/studio/MessageDialog.h"
#include "app/studio/strips/PlayWidget.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the dialog's exec() while act works it; the result.
int run(QDialog& dialog, std::function<void()> act)
{
    // exec() blocks until the dialog closes, so act has to be queued beforehand. The zero timer
    // fires once exec() is running its event loop, when the dialog is already shown. An act that
    // leaves the dialog open keeps this function from returning.
    QTimer::singleShot(0, [act] { act(); });
    return dialog.exec();
}

} // namespace

TEST(StudioDialogs, AnEmptyNameWarnsAndKeepsTheDialogOpenWhileSpacesAndEscapeEndIt)
{
    InputDialog dialog;
    dialog.setWindowTitle("Rename");
    QString warned;
    bool stayed = false;
    const int result = run(dialog, [&] {
        // Set up before the click, so that a box raised by it already has its answer waiting; the
        // box's title and text end up in warned.
        studiotest::answerBox(&warned);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        stayed = dialog.isVisible();
        // The first OK left exec() running, so the same act goes on: three spaces make the field
        // non-empty and the second OK ends the dialog.
        QTest::keyClicks(dialog.field(), "   ");
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    EXPECT_EQ(warned, "Warning|Please enter a field");
    EXPECT_TRUE(stayed) << "the empty OK left the dialog open";
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.name(), "   ") << "a name of spaces is taken unchanged";
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    EXPECT_GE(dialog.okButton()->minimumWidth(), 100);

    struct Case {
        const char* what;
        std::function<void(InputDialog&)> act;
    };
    const Case rejections[] = {
        {"Escape", [](InputDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Cancel on an empty field, without a warning", [](InputDialog& d) {
             QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
         }},
    };
    for (const Case& c : rejections) {
        InputDialog again;
        again.setName("Logo");
        // The Escape case keeps "Logo" in the field, the Cancel case starts empty. Going through
        // std::string compares the characters; two const char* would compare addresses.
        if (std::string(c.what) != "Escape")
            again.setName(QString());
        bool boxShown = false;
        apptest::answerNext<QMessageBox>([&boxShown](QMessageBox* box) {
            boxShown = true;
            box->accept();
        }, 500);
        EXPECT_EQ(run(again, [&] { c.act(again); }), QDialog::Rejected) << c.what;
        // Longer than the 500 given to answerNext, so a late box would still be noticed, and the
        // handler's reference to boxShown is not left behind by the end of this pass.
        QTest::qWait(600);
        EXPECT_FALSE(boxShown) << c.what;
    }
}

TEST(StudioDialogs, TheMessageDialogAcceptsWithOkAndRejectsWithCancelOrEscape)
{
    struct Case {
        const char* what;
        std::function<void(MessageDialog&)> act;
        int result;
    };
    const Case cases[] = {
        {"OK", [](MessageDialog& d) { QTest::mouseClick(d.okButton(), Qt::LeftButton); }, QDialog::Accepted},
        {"Cancel", [](MessageDialog& d) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); }, QDialog::Rejected},
        {"Escape", [](MessageDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        MessageDialog dialog;
        dialog.setMessage("Are you sure you want to delete this item?");
        EXPECT_EQ(dialog.windowTitle(), "Message");
        EXPECT_EQ(run(dialog, [&] { c.act(dialog); }), c.result) << c.what;
    }
}

TEST(StudioStrips, TheFitButtonIsAtLeast40WideAndTenMoreThanItsText)
{
    // The application font is shared by the whole test program, so it is put back at the end.
    const QFont original = QApplication::font();
    // The two rules meet at a text width of 30: a text of 20 gives max(40, 30) = 40, one of 50
    // gives 60. The small and the large font aim at either side of that. Each font is set before
    // its strip is built, since the strip takes its minimum width from it.
    for (int pixels : {8, 40}) {
        QFont font = original;
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        PlayWidget strip;
        const int text = QFontMetrics(strip.font()).horizontalAdvance("Fit");
        EXPECT_EQ(strip.ui.fitInWindow->minimumWidth(), std::max(40, text + 10)) << pixels;
    }
    QApplication::setFont(original);
}
