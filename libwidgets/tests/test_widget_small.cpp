// Small widgets: the media file chooser and its filter, group box and menu, font preview,
// the letterbox layout, the slide switch, clickable and cropping labels, the tree's shadows and
// the simple list's drag picture.

#include "libwidgets/tests/WidgetTestSupport.h"
#include "libwidgets/widgets/WidgetPalette.h"
#include "libwidgets/widgets/files/FileChooser.h"
#include "libwidgets/widgets/small/ClickableLabel.h"
#include "libwidgets/widgets/small/CroppingLabel.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/small/GroupBox.h"
#include "libwidgets/widgets/small/LetterBoxWidget.h"
#include "libwidgets/widgets/small/Menu.h"
#include "libwidgets/widgets/small/SimpleListWidget.h"
#include "libwidgets/widgets/small/SlideCheckBox.h"
#include "libwidgets/widgets/small/TreeWidget.h"
#include "libwidgets/widgets/small/Widget.h"
#include "testsupport/DialogAnswers.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(WidgetFileChooser, OffersTheMediaFilterAndReportsChoices)
{
    const QString filter = FileChooser::mediaFilter();
    ASSERT_TRUE(filter.startsWith(QStringLiteral("Media (*.avi *.wmv")));
    // Drops the seven characters of "Media (" and the closing bracket, eight in all, leaving the
    // patterns separated by single spaces.
    const QString inner = filter.mid(7, filter.size() - 8);
    // split keeps empty parts, so a doubled space in the filter would also upset this count.
    EXPECT_EQ(inner.split(QLatin1Char(' ')).size(), 78);
    for (const char* in : {"*.dvr-ms", "*.3gp2", "*.flac", "*.tiff"})
        EXPECT_TRUE(inner.split(' ').contains(QLatin1String(in))) << in;
    for (const char* out : {"*.jpeg", "*.gif", "*.h264"})
        EXPECT_FALSE(inner.split(' ').contains(QLatin1String(out))) << out;

    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("walk-in.mov"));
    {
        // The file has to exist for the dialog to choose it. The inner scope closes it before the
        // chooser is used.
        QFile f(clip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FileChooser chooser;
    chooser.resize(300, 30);
    ASSERT_TRUE(WidgetTest::showAndWait(&chooser));
    QSignalSpy names(&chooser, &FileChooser::fileNameChanged);
    chooser.lineEdit()->setFocus();
    // Typing reports once per key, not once at the end.
    QTest::keyClicks(chooser.lineEdit(), QStringLiteral("ab"));
    EXPECT_EQ(names.count(), 2);
    // Start from a different path so that choosing the clip really changes the text; the signals
    // this causes are cleared before counting.
    chooser.setFileName(dir.filePath(QStringLiteral("x.mov")));
    names.clear();
    {
        // The answer is set up before the click because the dialog has already been dealt with
        // when mouseClick returns, as the check right after it relies on.
        const tqtest::DialogAnswer choose = tqtest::answerFileDialog(clip);
        QTest::mouseClick(chooser.button(), Qt::LeftButton);
        EXPECT_TRUE(choose.answered());
    }
    EXPECT_EQ(chooser.fileName(), clip);
    EXPECT_EQ(names.count(), 2); // the text change and the choice itself
    names.clear();
    {
        // Cancelling must keep the earlier choice and stay silent, not report an empty name.
        const tqtest::DialogAnswer cancel = tqtest::cancelFileDialog();
        QTest::mouseClick(chooser.button(), Qt::LeftButton);
        EXPECT_TRUE(cancel.answered());
    }
    EXPECT_EQ(chooser.fileName(), clip);
    EXPECT_EQ(names.count(), 0);
}

TEST(WidgetSmall, GroupBoxMenuAndPlainWidget)
{
    for (bool checkable : {false, true}) {
        GroupBox box;
        box.setTitle(QStringLiteral("Output"));
        box.setCheckable(checkable);
        // QGroupBox ignores this while the box is not checkable, so the first pass must show no
        // accent colour at the mark's place.
        box.setChecked(true);
        box.resize(200, 80);
        ASSERT_TRUE(WidgetTest::showAndWait(&box));
        const QColor mark = WidgetTest::pixel(&box, 12, 12);
        if (checkable)
            EXPECT_EQ(mark, WidgetPalette::accent());
        else
            EXPECT_NE(mark, WidgetPalette::accent());
    }

    Menu menu(QStringLiteral("File"));
    EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
    QSignalSpy leaved(&menu, &Menu::leaved);
    // The event is sent straight to the menu, which needs neither a visible popup nor a real
    // pointer.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&menu, &leave);
    EXPECT_EQ(leaved.count(), 1);

    Widget plain;
    plain.resize(30, 30);
    ASSERT_TRUE(WidgetTest::showAndWait(&plain));
    EXPECT_EQ(WidgetTest::pixel(&plain, 15, 15), WidgetPalette::window());
}

TEST(WidgetSmall, FontPreviewRevertsWhenThePopupClosesWithoutAChoice)
{
    QWidget host;
    auto* fonts = new FontComboBox(&host);
    fonts->resize(160, 26);
    ASSERT_TRUE(WidgetTest::showAndWait(&host));
    // QComboBox opens no popup for an empty list, so without a font the wait below could only time
    // out.
    ASSERT_GT(fonts->count(), 0);
    const QFont current = fonts->currentFont();
    QSignalSpy preview(fonts, &FontComboBox::highlightFontChanged);
    fonts->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fonts->view()->isVisible(); }, 5000));
    fonts->hidePopup();
    // The preview signal may arrive after hidePopup has returned, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview.isEmpty(); }, 5000));
    // Rows highlighted on the way may have sent previews of their own. Only the last one counts:
    // it must bring back the font that was current before the popup opened.
    EXPECT_EQ(preview.last().at(0).value<QFont>().family(), current.family());
}

TEST(WidgetLetterBox, KeepsTheChildAtItsAspectRatio)
{
    LetterBoxWidget box;
    box.resize(100, 100); // without a child a resize does nothing
    auto* child = new QWidget;
    // The box reads the child's size increment as its aspect ratio, here 16:9.
    child->setSizeIncrement(16, 9);
    box.setWidget(child);
    box.resize(400, 400);
    ASSERT_TRUE(WidgetTest::showAndWait(&box));
    // 400 wide at 16:9 is 225 high; one pixel less on each side gives 398 x 223, centred in the
    // height.
    EXPECT_EQ(child->geometry(), QRect(1, 89, 398, 223));

    box.setResizeDelay(200);
    box.resize(300, 400);
    // Two resizes within the delay: the child keeps its old size for now and must end up fitted to
    // the last one.
    box.resize(200, 400);
    EXPECT_EQ(child->size(), QSize(398, 223));
    // 198 belongs to the final width of 200; the skipped width of 300 would have given 298.
    EXPECT_TRUE(QTest::qWaitFor([&] { return child->width() == 198; }, 10000));
    // 200 * 9 / 16 is 112.5, which less two pixels and rounded down is 110. Centred, that puts the
    // top at (400 - 110) / 2 = 145.
    EXPECT_EQ(child->geometry(), QRect(1, 145, 198, 110));
    EXPECT_EQ(box.backgroundColor(), WidgetPalette::window(-10));
}

TEST(WidgetSmall, SlideSwitchAndClickableLabel)
{
    SlideCheckBox toggle;
    toggle.resize(100, 40);
    ASSERT_TRUE(WidgetTest::showAndWait(&toggle));
    // Switched off, the right half shows the dark grey; once switched on, blue shows in the left
    // half, so the two checks sample different points.
    EXPECT_EQ(WidgetTest::pixel(&toggle, 70, 20), QColor(50, 50, 50));
    QTest::mouseClick(&toggle, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(WidgetTest::pixel(&toggle, 30, 5), QColor(50, 50, 255));

    ClickableLabel label;
    label.setText(QStringLiteral("CAM 1"));
    QSignalSpy clicked(&label, &ClickableLabel::clicked);
    // The press alone counts as a click, with any release still to come, and the right button
    // works as well.
    QTest::mousePress(&label, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(WidgetCroppingLabel, ElidesTrimsAndEditsInPlace)
{
    QWidget host;
    auto* label = new CroppingLabel(&host);
    label->setGeometry(0, 0, 80, 24);
    ASSERT_TRUE(WidgetTest::showAndWait(&host));
    // The in-place editor needs an active window to take the keyboard focus.
    QApplication::setActiveWindow(&host);
    label->setText(QStringLiteral("  Intro  "));
    EXPECT_EQ(label->fullText(), QStringLiteral("Intro"));
    EXPECT_EQ(label->text(), QStringLiteral("Intro"));
    // A text that fits needs no tooltip; only the shortened one below carries the full name there.
    EXPECT_TRUE(label->toolTip().isEmpty());
    label->setText(QStringLiteral("A very long macro name that never fits"));
    EXPECT_NE(label->text(), label->fullText());
    EXPECT_TRUE(label->toolTip().contains(QStringLiteral("never fits")));

    // The rows run in order on one label, so each starts from the text the row before left. The
    // second and third type what is already there, once with blanks around it, and must not report
    // a change. The last shows that a tab inside the text is removed, not turned into a space.
    struct Case {
        QString typed;
        int finished;
        QString full;
    } cases[] = {
        {QStringLiteral("Opener"), 1, QStringLiteral("Opener")},
        {QStringLiteral("Opener"), 0, QStringLiteral("Opener")},
        {QStringLiteral("  Opener\t"), 0, QStringLiteral("Opener")},
        {QStringLiteral("Close\tout"), 1, QStringLiteral("Closeout")},
    };
    for (const Case& c : cases) {
        QSignalSpy finished(label, &CroppingLabel::editFinished);
        QSignalSpy removed(label, &CroppingLabel::editRemoved);
        QTest::mouseClick(label, Qt::LeftButton);
        ASSERT_TRUE(label->isEditing());
        ASSERT_TRUE(label->editor()->isVisible());
        label->editor()->setText(c.typed);
        QTest::keyClick(label->editor(), Qt::Key_Return);
        EXPECT_FALSE(label->isEditing());
        EXPECT_EQ(finished.count(), c.finished) << c.typed;
        // editRemoved comes each time the editor closes, whether or not the text changed.
        EXPECT_EQ(removed.count(), 1) << c.typed;
        EXPECT_EQ(label->fullText(), c.full);
    }

    // Escape takes the typing back.
    QTest::mouseClick(label, Qt::LeftButton);
    // The typing goes into the editor only; the label must still hold "Closeout" from the last row
    // above.
    QTest::keyClicks(label->editor(), QStringLiteral("xyz"));
    QTest::keyClick(label->editor(), Qt::Key_Escape);
    EXPECT_FALSE(label->isEditing());
    EXPECT_EQ(label->fullText(), QStringLiteral("Closeout"));

    // Once editing is off, the same click is reported as clicked and opens no editor.
    label->setEditable(false);
    QSignalSpy clicked(label, &CroppingLabel::clicked);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(label->isEditing());
}

TEST(WidgetSmall, TreeShadowsAndListDragPicture)
{
    // A shadow marks an edge with more rows beyond it: 60 rows at the top have one below, scrolled
    // to the end one above, and 2 rows fit and have none.
    struct Case {
        int items;
        bool atEnd;
        bool top, bottom;
    } cases[] = {{60, false, false, true}, {60, true, true, false}, {2, false, false, false}};
    for (const Case& c : cases) {
        TreeWidget tree;
        tree.setHeaderHidden(true);
        tree.resize(200, 150);
        for (int i = 0; i < c.items; ++i)
            tree.addTopLevelItem(new QTreeWidgetItem);
        ASSERT_TRUE(WidgetTest::showAndWait(&tree));
        if (c.atEnd)
            tree.verticalScrollBar()->setValue(tree.verticalScrollBar()->maximum());
        // The viewport is grabbed rather than the tree, so row 1 and the second last row of the
        // image lie at the edges of the list area itself.
        const QImage image = tree.viewport()->grab().toImage();
        // The list's plain background. A pixel darker than this near an edge counts as shadow.
        const int plain = WidgetPalette::window(-6).lightness();
        EXPECT_EQ(image.pixelColor(100, 1).lightness() < plain, c.top) << c.items << c.atEnd;
        EXPECT_EQ(image.pixelColor(100, image.height() - 2).lightness() < plain, c.bottom) << c.items << c.atEnd;
    }

    SimpleListWidget list;
    list.addItems({"one", "two", "three"});
    list.resize(150, 120);
    ASSERT_TRUE(WidgetTest::showAndWait(&list));
    list.item(1)->setSelected(true);
    const QPixmap picture = list.dragPixmap();
    ASSERT_FALSE(picture.isNull());
    const QImage image = picture.toImage();
    // The row's rectangle is in viewport coordinates and is used on the picture unshifted, so
    // dragPixmap must keep rows where they stand in the list.
    const QRect row = list.visualItemRect(list.item(1));
    // The selected row is in the picture, the others are not.
    EXPECT_GT(image.pixelColor(row.center()).alpha(), 0);
    // Fully transparent, not merely painted in the background colour.
    EXPECT_EQ(image.pixelColor(list.visualItemRect(list.item(0)).center()).alpha(), 0);
}

} // namespace
