// The shared answers to file dialogs: an answer meets the next file dialog that shows (the name
// typed in its folder, or Escape), and an answer whose dialog never shows fails its test,
// naming what it was to do, whether its time runs out or the test ends first.
#include "testsupport/DialogAnswers.h"
#include "testsupport/EventWait.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

namespace {

using ::testing::HasSubstr;

// A file dialog as the program opens one (Qt's own, not the platform's), run modally.
int runDialog(QFileDialog::AcceptMode mode, const QString& folder, QStringList* chosen)
{
    QFileDialog dialog(nullptr, "Choose", folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const int result = dialog.exec();
    *chosen = dialog.selectedFiles();
    return result;
}

TEST(DialogAnswers, AnAnswerMeetsTheNextFileDialogThatShows)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile clip(folder.filePath("clip.mov"));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.close();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());

    // Typed in the answer's folder, though the dialog opened in another one.
    QStringList chosen;
    const tqtest::DialogAnswer typed = tqtest::answerFileDialog("clip.mov", folder.path());
    EXPECT_EQ(runDialog(QFileDialog::AcceptOpen, elsewhere.path(), &chosen), QDialog::Accepted);
    EXPECT_TRUE(typed.answered());
    EXPECT_TRUE(typed.closed());
    EXPECT_FALSE(typed.timedOut());
    EXPECT_EQ(typed.title(), "Choose");
    EXPECT_EQ(typed.directory(), QDir(elsewhere.path()).absolutePath()) << "the folder it showed first";
    EXPECT_EQ(chosen, QStringList{QDir(folder.path()).absoluteFilePath("clip.mov")});

    const tqtest::DialogAnswer cancel = tqtest::cancelFileDialog();
    EXPECT_EQ(runDialog(QFileDialog::AcceptSave, folder.path(), &chosen), QDialog::Rejected);
    EXPECT_TRUE(cancel.answered());
    EXPECT_TRUE(cancel.closed());
}

TEST(DialogAnswers, AnAnswerWhoseDialogNeverShowsFailsItsTestAtItsTimeOut)
{
    const struct {
        const char* name;
        std::function<tqtest::DialogAnswer()> give;
        const char* told;
    } cases[] = {
        {"typed", [] { return tqtest::answerFileDialog("never.mov", QString(), 300); },
         "no file dialog showed within 300 ms for the answer typing \"never.mov\""},
        {"typed in a folder", [] { return tqtest::answerFileDialog("never.mov", "/nowhere", 300); },
         "the answer typing \"never.mov\" in the folder \"/nowhere\""},
        {"cancel", [] { return tqtest::cancelFileDialog(300); },
         "no file dialog showed within 300 ms for the answer cancelling the next file dialog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool gaveUp = false;
        EXPECT_NONFATAL_FAILURE(
            {
                const tqtest::DialogAnswer answer = c.give();
                gaveUp = tqtest::pumpUntil([&] { return answer.timedOut(); }, 10000);
                EXPECT_FALSE(answer.answered());
            },
            c.told);
        EXPECT_TRUE(gaveUp) << "the answer gave up";
    }
    // An answer that gave up answers no dialog shown after it.
    QStringList chosen;
    const tqtest::DialogAnswer late = tqtest::cancelFileDialog();
    EXPECT_EQ(runDialog(QFileDialog::AcceptSave, QDir::tempPath(), &chosen), QDialog::Rejected);
    EXPECT_TRUE(late.answered());
}

TEST(DialogAnswers, AnAnswerStillWaitingWhenItsTestEndsFailsTheTest)
{
    // The test end as the answers' listener sees it, here while this test still runs.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(test, nullptr);
    const tqtest::DialogAnswer typed = tqtest::answerFileDialog("never.mov");
    const tqtest::DialogAnswer cancel = tqtest::cancelFileDialog();
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        tqtest::PendingAnswers().OnTestEnd(*test);
    }
    ASSERT_EQ(failures.size(), 2);
    EXPECT_THAT(failures.GetTestPartResult(0).message(),
                HasSubstr("the test ended before a file dialog showed for the answer typing \"never.mov\""));
    EXPECT_THAT(failures.GetTestPartResult(1).message(),
                HasSubstr("the test ended before a file dialog showed for the answer cancelling the next file dialog"));
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());

    // Ended with the test: neither answers a dialog shown afterwards, and the next test end
    // finds nothing waiting.
    QStringList chosen;
    const tqtest::DialogAnswer next = tqtest::cancelFileDialog();
    EXPECT_EQ(runDialog(QFileDialog::AcceptSave, QDir::tempPath(), &chosen), QDialog::Rejected);
    EXPECT_FALSE(typed.answered());
    EXPECT_FALSE(cancel.answered());
    EXPECT_TRUE(next.answered());
    ::testing::TestPartResultArray none;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &none);
        tqtest::PendingAnswers().OnTestEnd(*test);
    }
    EXPECT_EQ(none.size(), 0);
}

} // namespace
