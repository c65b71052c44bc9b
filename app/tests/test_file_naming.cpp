// File-name patterns: the expansion of a recording's and a snapshot's pattern, and the naming
// dialog whose example follows every keystroke, whose Cancel leaves the owner's pattern alone
// and whose snapshot form offers no codec tags.

#include "app/outputs/FileNamingDialog.h"
#include "app/outputs/FileTags.h"
#include "app/outputs/ImageSetup.h"
#include "libcommon/presets/RecordingFileName.h"
#include "libkinetengine/tests/QtPrinters.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Month, day, minute and second are single digits that all differ, so a lost leading zero or a
// swapped tag shows up in the expected text.
const QDateTime At(QDate(2024, 3, 5), QTime(14, 7, 9));

// Gives the text the dialog's example should show now. tagFromPreset() reads the clock itself, so
// the second may turn between the two expansions; equal results mean both fell in the same second.
// After three unequal tries the last line returns a fresh expansion without comparing it.
QString expandNow(CodecPreset& preset, bool extension)
{
    // The example is read at the clock's second; compare with the expansion of the same second.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString before = RecordingFileName::expand(preset, QDateTime::currentDateTime(), extension);
        const QString shown = tagFromPreset(&preset, extension);
        if (shown == before)
            return shown;
    }
    return tagFromPreset(&preset, extension);
}

} // namespace

TEST(FileTags, SnapshotPatternsExpandTheirEightTags)
{
    Snapshot s;
    s.presetName = "Cam";
    s.type = 1;
    s.fileTag = "%P %Y-%M-%D %h-%m-%s %S";
    EXPECT_EQ(ImageSetup::tagFromName(s, At, false), "Cam 2024-03-05 14-07-09 CLEAN PROGRAM");
    s.imageFormat = "png";
    EXPECT_EQ(ImageSetup::tagFromName(s, At, true), "Cam 2024-03-05 14-07-09 CLEAN PROGRAM.png");

    // Edge cases of the expansion. Unknown tags and a lone percent sign stay as typed, so "%%Y"
    // becomes "%2024". %M is the month and %m the minute. Source 4 has an empty name, and the bar
    // makes the space before it visible. A name is inserted without being expanded again, and its
    // slashes and leading dots become underscores while later dots stay. An empty pattern gives
    // "Untitled".
    struct Case {
        const char* tag;
        const char* name;
        int source;
        const char* expanded;
    } cases[] = {
        {"%C_%B_%R %S", "x", 3, "%C_%B_%R CLEAN PREVIEW"},
        {"", "x", 0, "Untitled"},
        {"%%Y 50% %x", "x", 0, "%2024 50% %x"},
        {"%M%m %S|", "x", 4, "0307 |"},
        {"%P %Y", "a%Y", 0, "a%Y 2024"},
        {"%P", "../up/../x", 0, "___up_.._x"},
    };
    for (const Case& c : cases) {
        Snapshot t;
        t.fileTag = c.tag;
        t.presetName = c.name;
        t.type = c.source;
        EXPECT_EQ(ImageSetup::tagFromName(t, At, false), c.expanded) << c.tag;
    }
}

TEST(FileTags, ARecordingsPatternIsTheNameTheMuxerWrites)
{
    CodecPreset p;
    p.presetName = "a%Y";
    // The codec, bitrate, size and extension expected here are those of a newly made preset;
    // changing these defaults changes the expected name.
    p.local()->fileTag = "%P %Y %C_%B_%R";
    EXPECT_EQ(RecordingFileName::expand(p, At, true), "a%Y 2024 H264_1200Kbps_1280x720.mov")
        << "a preset name holding a tag stays as typed";
    p.local()->fileTag.clear();
    EXPECT_EQ(tagFromPreset(&p, true), "Untitled.mov");
    p.videoCodec()->codec = "Apple ProRes";
    p.videoCodec()->quality = 5;
    // With this codec %B stands for the name of the quality, where the H264 preset above gave a
    // bitrate.
    p.local()->fileTag = "%B";
    EXPECT_EQ(tagFromPreset(&p, false), "HQ");
}

TEST(FileNamingDialogTest, TheExampleFollowsEachKeystrokeAndCancelKeepsTheOwnersTag)
{
    CodecPreset owner;
    owner.presetName = "Show";
    *owner.container() = "mp4";
    owner.local()->fileTag = "%P";
    // Copied once the owner is filled in. The dialog writes into the copy through pointers, so the
    // last check of this test holds only while a copied preset has a record of its own.
    CodecPreset temporary = owner;
    FileNamingDialog dialog(nullptr, &temporary, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* edit = dialog.findChild<QLineEdit*>("fileTag");
    QLabel* example = dialog.findChild<QLabel*>("fileName");
    ASSERT_TRUE(edit && example);
    EXPECT_EQ(edit->text(), "%P");
    EXPECT_EQ(example->text(), "Show.mp4");
    EXPECT_TRUE(dialog.findChild<QWidget*>("codecContainer")->isVisible());

    edit->setFocus();
    // Puts the cursor behind "%P", so the typed text is added to the pattern and does not replace
    // it.
    QTest::keyClick(edit, Qt::Key_End);
    // Compared after each key, which includes half-typed tags such as a percent sign at the end.
    for (const QChar c : QString(" %C_%R %h")) {
        QTest::keyClick(edit, c.toLatin1());
        EXPECT_EQ(example->text(), expandNow(temporary, true)) << edit->text().toStdString();
    }
    // Stops before the hour, the one part of the pattern that depends on the clock.
    EXPECT_TRUE(example->text().startsWith("Show H264_1280x720 ")) << example->text().toStdString();
    EXPECT_EQ(temporary.local()->fileTag, "%P %C_%R %h") << "edits go straight into the record";

    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(owner.local()->fileTag, "%P");
}

TEST(FileNamingDialogTest, ASnapshotOffersNoCodecTagsAndAnEmptyTagKeepsTheFormsText)
{
    Snapshot snapshot;
    snapshot.presetName = "Grab";
    snapshot.imageFormat = "jpg";
    FileNamingDialog dialog(nullptr, nullptr, &snapshot);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.findChild<QWidget*>("codecContainer")->isVisible());
    QLabel* example = dialog.findChild<QLabel*>("fileName");
    // With no pattern set the label keeps the form's own text, without the ".jpg" that appears
    // once something is typed.
    EXPECT_EQ(example->text(), "Untitled");
    QLineEdit* edit = dialog.findChild<QLineEdit*>("fileTag");
    QTest::keyClicks(edit, "%P-%S");
    EXPECT_EQ(example->text(), "Grab-PROGRAM.jpg");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.fileTag(), "%P-%S");
}
