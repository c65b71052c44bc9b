// Combo boxes and lists: grouped rows, file drops from outside, selection that never gets
// lost, the scroll shadows users see, thumbnail sizes, the search field's clear button, the
// check combo box summary and the combo file chooser with its dialog.

#include "libwidgets/tests/WidgetTestSupport.h"
#include "libwidgets/widgets/WidgetPalette.h"
#include "libwidgets/widgets/lists/CheckComboBox.h"
#include "libwidgets/widgets/lists/IListItem.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ComboBoxDelegate.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"
#include "testsupport/DialogAnswers.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QDragEnterEvent>
#include <QTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

// Drives the combo boxes and list widgets with Qt events and direct calls, then checks what a user
// or caller would get: the current row, the signals, the text shown and the painted pixels. Each
// test builds its own widgets, and the ones that depend on focus, layout or painting wait for the
// window to show first. DropList plays an outside drag onto a list's viewport, and MediaItem gives
// a list item an identifier to search for. The metatype declared here lets item pointers be kept
// in QSignalSpy arguments and read back as pointers.
Q_DECLARE_METATYPE(QListWidgetItem*)

namespace {

TEST(WidgetComboBox, GroupedRowsSkipHeadingsAndCarryData)
{
    QWidget host;
    auto* combo = new ComboBox(&host);
    combo->addParentItem(QStringLiteral("Video"));
    combo->addChildItem(QStringLiteral("HD"), 1);
    combo->addChildItem(QStringLiteral("SD"), 2);
    combo->addParentItem(QStringLiteral("Audio"));
    combo->addChildItem(QStringLiteral("Stereo"), 3);
    // Headings take rows of their own, so the order is Video 0, HD 1, SD 2, Audio 3, Stereo 4, and
    // index 1 is the first row that can be chosen.
    combo->setCurrentIndex(1);
    ASSERT_TRUE(WidgetTest::showAndWait(&host));
    // Keyboard focus is given only inside the active window, so the host is activated before the
    // combo asks for focus and before keys are sent.
    QApplication::setActiveWindow(&host);
    combo->setFocus();
    EXPECT_EQ(combo->focusPolicy(), Qt::StrongFocus);
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    ASSERT_NE(model, nullptr);
    // The AND with both flags is zero only if the heading is neither selectable nor enabled; one
    // flag left on would fail the check.
    EXPECT_FALSE(model->item(0)->flags() & (Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    // The stored text of a child row carries four trailing spaces, so code that looks a row up by
    // its bare caption would not match it.
    EXPECT_EQ(model->item(1)->text(), QStringLiteral("HD    "));
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentData(Qt::UserRole).toInt(), 2);
    // From SD at row 2 the next row is the Audio heading at 3, so this press has to land on Stereo
    // at 4.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 4);
    EXPECT_EQ(combo->currentData(Qt::UserRole).toInt(), 3);
    // The first press goes from 4 over the heading to 2, the second to 1, and the third finds only
    // the Video heading above and leaves the index at 1.
    QTest::keyClick(combo, Qt::Key_Up);
    QTest::keyClick(combo, Qt::Key_Up);
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->currentIndex(), 1);

    ComboBoxDelegate delegate;
    QStandardItemModel rows;
    auto* separator = new QStandardItem;
    // The row has no text; this description is what marks it as a separator for the delegate.
    separator->setData(QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
    rows.appendRow(separator);
    QStyleOptionViewItem option;
    // A separator's height must not follow the font: 8 and 40 pixel fonts both have to give a
    // height of 10.
    for (int px : {8, 40}) {
        option.font.setPixelSize(px);
        EXPECT_EQ(delegate.sizeHint(option, rows.index(0, 0)), QSize(0, 10));
    }
}

struct DropList {
    ListWidget list;
    DropList()
    {
        // Lists that take files switch drops on.
        list.setAcceptDrops(true);
        list.resize(200, 150);
    }
    // Sends the drag enter first and the drop only if the enter was accepted, which is the order
    // Qt itself keeps. The result tells whether the enter was accepted, not what the list did with
    // the drop.
    bool drop(const QList<QUrl>& urls, Qt::KeyboardModifiers mods)
    {
        // The events only point to this data and do not own it. It can live on the stack because
        // sendEvent returns after the event has been handled.
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(50, 50);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, mods);
        QApplication::sendEvent(list.viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, mods);
        QApplication::sendEvent(list.viewport(), &drop);
        return true;
    }
};

TEST(WidgetListWidget, FilesDroppedFromOutsideAreReportedInOrder)
{
    DropList d;
    ASSERT_TRUE(WidgetTest::showAndWait(&d.list));
    QSignalSpy files(&d.list, &ListWidget::dragDropFiles);
    // The names are deliberately out of alphabetical order, so a list that sorted them would fail,
    // and the last address is not a local file.
    const QList<QUrl> urls = {QUrl::fromLocalFile("/media/b clip.mov"), QUrl::fromLocalFile("/media/a.png"),
                              QUrl("https://example.invalid/c.mp4")};
    EXPECT_TRUE(d.drop(urls, Qt::NoModifier));
    ASSERT_EQ(files.count(), 1);
    // An address without a local path keeps its place as an empty string, so three dropped
    // addresses give three entries and positions still match.
    EXPECT_EQ(files.at(0).at(0).toStringList(),
              (QStringList{"/media/b clip.mov", "/media/a.png", QString()}));
    // With Shift or Control held the enter event is refused, so no drop is sent and the count
    // stays at the 1 left by the first drop.
    for (Qt::KeyboardModifier held : {Qt::ShiftModifier, Qt::ControlModifier})
        EXPECT_FALSE(d.drop(urls, held));
    EXPECT_EQ(files.count(), 1);
    EXPECT_TRUE(d.list.mimeTypes().contains(QStringLiteral("text/uri-list")));
}

// A list item that carries media, as the studio's items do.
class MediaItem : public QListWidgetItem, public IListItem {
public:
    explicit MediaItem(const QString& id) { setId(id); }
    QString id() const override { return m_id; }
    void setId(const QString& id) override { m_id = id; }
    const MediaPreset& mediaPreset() const override { return *m_preset; }
    void setMediaPreset(const MediaPreset&) override {}
    QSize mediaSize() const override { return m_size; }
    void setMediaSize(const QSize& size) override { m_size = size; }

private:
    QString m_id;
    QSize m_size;
    const MediaPreset* m_preset = nullptr;
};

TEST(WidgetListWidget, FindsMediaItemsByIdentifier)
{
    ListWidget list;
    // This item sits in front and has the identifier in its text, so a search by caption, or one
    // that took every item for a media item, would go wrong here.
    list.addItem(QStringLiteral("plain item named clip-2"));
    auto* first = new MediaItem(QStringLiteral("clip-1"));
    auto* second = new MediaItem(QStringLiteral("clip-2"));
    auto* twin = new MediaItem(QStringLiteral("clip-2"));
    list.addItem(first);
    list.addItem(second);
    list.addItem(twin);
    // Two items share clip-2 and the one in the earlier row wins. The cast selects the IListItem
    // base of the item, whose address can differ from that of its QListWidgetItem base.
    EXPECT_EQ(list.findItem(QStringLiteral("clip-2")), static_cast<IListItem*>(second));
    EXPECT_EQ(list.findItem(QStringLiteral("clip-1")), static_cast<IListItem*>(first));
    EXPECT_EQ(list.findItem(QStringLiteral("clip-9")), nullptr);
}

TEST(WidgetListWidget, DraggingAnItemInsideTheListReportsTheMove)
{
    ListWidget list;
    list.resize(200, 200);
    list.addItems({"A", "B", "C"});
    list.setDragDropMode(QAbstractItemView::DragDrop);
    ASSERT_TRUE(WidgetTest::showAndWait(&list));
    // The pointer type has to be known to the meta-type system at run time before the spy can
    // record signal arguments of that type.
    qRegisterMetaType<QListWidgetItem*>();
    QSignalSpy moved(&list, &ListWidget::itemMoved);
    const QPoint a = list.visualItemRect(list.item(0)).center();
    const QPoint b = list.visualItemRect(list.item(1)).center();
    // Three short rows end well above y 190 in a list 200 pixels high, so this point has no item
    // under it.
    const QPoint empty(100, 190);
    // Item A is dragged each time. Dropped on B it reports A and B, dropped on empty space it
    // reports A and a null target, and dropped on itself it reports nothing.
    struct Case {
        QPoint target;
        QListWidgetItem* to;
        int count;
    } cases[] = {{b, list.item(1), 1}, {empty, nullptr, 1}, {a, nullptr, 0}};
    for (const Case& c : cases) {
        // One spy serves all the cases, so it is emptied to make each count stand for a single
        // drop.
        moved.clear();
        // While the list's own drag runs, the drop lands inside the list.
        auto* drag = new QDrag(&list);
        drag->setMimeData(list.model()->mimeData({list.model()->index(0, 0)}));
        // The exec call below blocks in its own event loop until the drag ends, so the events must
        // be queued before it; the timer delivers them from inside that loop. Capturing by
        // reference works because exec keeps the loop's variables alive meanwhile.
        QTimer::singleShot(50, &list, [&] {
            QMimeData* data = drag->mimeData();
            QDragEnterEvent enter(a, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list.viewport(), &enter);
            QDropEvent drop(c.target, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list.viewport(), &drop);
            // Ends the drag and lets exec return, since no real mouse release will ever come.
            QDrag::cancel();
        });
        drag->exec(Qt::MoveAction);
        ASSERT_EQ(moved.count(), c.count);
        if (c.count) {
            EXPECT_EQ(moved.at(0).at(0).value<QListWidgetItem*>(), list.item(0));
            EXPECT_EQ(moved.at(0).at(1).value<QListWidgetItem*>(), c.to);
        }
        // Nothing moves by itself.
        EXPECT_EQ(list.item(0)->text(), QStringLiteral("A"));
        // The list only announces the move. Whoever receives the signal has to reorder the items,
        // so text and count are unchanged after every case.
        EXPECT_EQ(list.count(), 3);
    }
}

TEST(WidgetListWidget, SingleSelectionSurvivesAClickOnEmptySpace)
{
    for (auto mode : {QAbstractItemView::SingleSelection, QAbstractItemView::ExtendedSelection}) {
        ListWidget list;
        list.setSelectionMode(mode);
        list.resize(200, 200);
        list.addItems({"one", "two", "three"});
        ASSERT_TRUE(WidgetTest::showAndWait(&list));
        // The base class has a signal of the same name without an argument, so the written
        // signature is needed to pick the one that carries an int.
        QSignalSpy changed(&list, SIGNAL(itemSelectionChanged(int)));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualItemRect(list.item(1)).center());
        // The second click falls below the last row, where a plain Qt list would clear the
        // selection.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 190));
        if (mode == QAbstractItemView::SingleSelection) {
            ASSERT_EQ(list.selectedItems().size(), 1);
            EXPECT_EQ(list.selectedItems().at(0), list.item(1));
            ASSERT_FALSE(changed.isEmpty());
            // The last value reported is still 1 after the click on empty space, in step with the
            // item that stayed selected.
            EXPECT_EQ(changed.last().at(0).toInt(), 1);
        } else {
            EXPECT_TRUE(list.selectedItems().isEmpty());
            // In extended mode the click on empty space does clear the selection, and the signal
            // with the int is not sent at all, not even for the first click that selected a row.
            EXPECT_EQ(changed.count(), 0);
        }
    }
}

TEST(WidgetListWidget, ShadowsShowWhereMoreContentLies)
{
    // Sixty rows overflow a list 150 pixels high, so at the start content is hidden below and at
    // the end above. Two rows fit and cast no shadow on either side, and the last case has the
    // shadows switched off.
    struct Case {
        int items;
        bool atEnd;
        bool shadow;
        bool topShadow, bottomShadow;
    } cases[] = {
        {60, false, true, false, true},
        {60, true, true, true, false},
        {2, false, true, false, false},
        {60, false, false, false, false},
    };
    for (const Case& c : cases) {
        ListWidget list;
        list.resize(200, 150);
        list.shadow(c.shadow);
        // The items have no text, so no letter can darken the pixels sampled below.
        for (int i = 0; i < c.items; ++i)
            list.addItem(QString());
        ASSERT_TRUE(WidgetTest::showAndWait(&list));
        if (c.atEnd)
            list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        const QImage image = list.viewport()->grab().toImage();
        // Lightness of the background colour serves as the reference; a sampled pixel counts as
        // shadow only if it is strictly darker.
        const int plain = WidgetPalette::window(-6).lightness();
        // The samples are taken at half the list's width, one pixel in from the top edge and one
        // in from the bottom, where a shadow would be drawn.
        const int top = image.pixelColor(100, 1).lightness();
        const int bottom = image.pixelColor(100, image.height() - 2).lightness();
        EXPECT_EQ(top < plain, c.topShadow) << c.items << c.atEnd << c.shadow;
        EXPECT_EQ(bottom < plain, c.bottomShadow) << c.items << c.atEnd << c.shadow;
    }
}

TEST(WidgetItemDelegate, ItemsWidenToFillTheColumns)
{
    struct Case {
        int listWidth;
        // In a list 400 pixels wide the hint of 100 by 60 grows to 128 by 70. A list of 90 is
        // narrower than a single item, and there the hint comes back unchanged.
        QSize size;
    } cases[] = {{400, QSize(128, 70)}, {90, QSize(100, 60)}};
    for (const Case& c : cases) {
        QListWidget list;
        list.resize(c.listWidth, 200);
        // The delegate is never installed on the list; its size hint is called directly, and the
        // list is passed to it as parent.
        auto* delegate = new ItemDelegate(&list);
        auto* item = new QListWidgetItem(QStringLiteral("clip"), &list);
        item->setSizeHint(QSize(100, 60));
        EXPECT_EQ(delegate->sizeHint(QStyleOptionViewItem(), list.model()->index(0, 0)), c.size) << c.listWidth;
    }
}

TEST(WidgetSearchLineEdit, ClearButtonShowsWithTextAndEmptiesTheField)
{
    SearchLineEdit field;
    field.resize(200, 24);
    ASSERT_TRUE(WidgetTest::showAndWait(&field));
    LineEditButton* button = field.clearButton();
    EXPECT_FALSE(button->isVisible());
    field.setFocus();
    // One typed character is enough to bring the button up; it was hidden while the field was
    // empty.
    QTest::keyClick(&field, Qt::Key_K);
    EXPECT_TRUE(button->isVisible());
    QTest::keyClicks(&field, QStringLiteral("ey"));
    QSignalSpy cleared(&field, &SearchLineEdit::clearButtonClicked);
    // One click has to do three things: empty the text, send the signal once and hide the button
    // again.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_FALSE(button->isVisible());
}

TEST(WidgetCheckComboBox, SummaryFollowsTheCheckedItems)
{
    QWidget host;
    auto* box = new CheckComboBox(&host);
    box->resize(200, 26);
    QLineEdit* shown = box->lineEdit();
    EXPECT_TRUE(shown->text().isEmpty());
    box->setNoneCheckedText(QStringLiteral("None"));
    box->setAllCheckedText(QStringLiteral("All"));
    box->setUnknownlyCheckedText(QStringLiteral("?"));
    // With no items there is nothing to call all or none checked, so the third text is used, and
    // it appears without any item being added.
    EXPECT_EQ(shown->text(), QStringLiteral("?"));
    box->addCheckItem(QStringLiteral("CAM 1"), 1, Qt::Unchecked);
    EXPECT_EQ(shown->text(), QStringLiteral("None"));
    box->addCheckItem(QStringLiteral("CAM 2"), 2, Qt::Unchecked);
    box->addCheckItem(QStringLiteral("CAM 3"), 3, Qt::Checked);
    // One checked item out of three is a mixed state, so the summary lists the checked captions
    // instead of a fixed text.
    EXPECT_EQ(shown->text(), QStringLiteral("CAM 3"));
    ASSERT_TRUE(WidgetTest::showAndWait(&host));

    // The user ticks the first item in the pop-up.
    QSignalSpy state(box, &CheckComboBox::globalCheckStateChanged);
    // The click goes to the embedded line edit, not to the arrow, and must open the pop-up as
    // well.
    QTest::mouseClick(shown, Qt::LeftButton);
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 5000));
    // The press alone toggles the row; no release is sent before the summary is checked.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(box->model()->index(0, 0)).center());
    // Captions follow row order, not the order of ticking: CAM 1 was ticked after CAM 3 but comes
    // first.
    EXPECT_EQ(shown->text(), QStringLiteral("CAM 1, CAM 3"));
    ASSERT_FALSE(state.isEmpty());
    EXPECT_EQ(state.last().at(0).toInt(), CheckComboBox::SomeChecked);
    box->hidePopup();
    // A change made through the model, with the pop-up closed, must refresh the text and send the
    // state just like a click.
    box->checkModel()->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(shown->text(), QStringLiteral("All"));
    EXPECT_EQ(state.last().at(0).toInt(), CheckComboBox::AllChecked);
    // One partially checked item decides the summary: the other two are checked, yet neither All
    // nor their names are shown.
    box->checkModel()->item(1)->setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(shown->text(), QStringLiteral("?"));
}

TEST(WidgetComboFileChooser, ChoosingReplacesTheListAndCancelChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = dir.filePath(QStringLiteral("opener.mp4"));
    {
        // The file object lives in a block of its own so that it is closed before the dialog is
        // asked to choose the file.
        QFile f(clip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QWidget host;
    auto* chooser = new ComboFileChooser(&host);
    chooser->addItems({"a.png", "b.mov"});
    chooser->setFileName(QStringLiteral("b.mov"));
    chooser->setStartFolder(dir.path());
    ASSERT_TRUE(WidgetTest::showAndWait(&host));
    // A name that is not among the entries is ignored and the current one stays.
    chooser->setFileName(QStringLiteral("missing.wav"));
    EXPECT_EQ(chooser->fileName(), QStringLiteral("b.mov"));

    const QString filter = chooser->mediaFilter();
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Media (*.bmp *.jpg")));
    EXPECT_TRUE(filter.contains(QStringLiteral("*.dvr-ms")));
    EXPECT_TRUE(filter.contains(QStringLiteral("*.3gp2")));
    // The closing bracket ties this extension to the end of the pattern list, while the check
    // above ties the start.
    EXPECT_TRUE(filter.contains(QStringLiteral("*.tak)")));
    EXPECT_FALSE(filter.contains(QStringLiteral("*.gif")));

    // The spies are created after the setup calls, so signals from filling the chooser are not
    // counted.
    QSignalSpy before(chooser, &ComboFileChooser::beforFileOpen);
    QSignalSpy names(chooser, &ComboFileChooser::fileNameChanged);
    {
        // The answer must be prepared before the click, because the dialog is opened from within
        // the click, which does not return until the dialog closes.
        const tqtest::DialogAnswer cancel = tqtest::cancelFileDialog();
        QTest::mouseClick(chooser->button(), Qt::LeftButton);
        EXPECT_TRUE(cancel.answered());
    }
    // The signal before opening goes out even when the user then cancels; only the name signal
    // depends on a choice.
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(names.count(), 0);
    EXPECT_EQ(chooser->combo()->count(), 2);
    EXPECT_EQ(chooser->fileName(), QStringLiteral("b.mov"));

    {
        const tqtest::DialogAnswer choose = tqtest::answerFileDialog(clip);
        QTest::mouseClick(chooser->button(), Qt::LeftButton);
        EXPECT_TRUE(choose.answered());
    }
    // The chosen path replaces both earlier entries instead of joining them.
    EXPECT_EQ(chooser->combo()->count(), 1);
    EXPECT_EQ(chooser->fileName(), clip);
    // The spy has been running since before the cancelled dialog, so a total of 1 belongs to the
    // accepted choice alone.
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names.at(0).at(0).toString(), clip);
}

} // namespace
