// The studio's style library on the standalone studio: style files written in their format and
// loaded again, names that no file name can carry made safe, the hover preview and its restore,
// a click applied as one undo step, and a previewed object deleted under the preview.
#include "app/studio/library/StylesView.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/Utils.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"

#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHoverEvent>
#include <QMenu>

using namespace canvastest;
using KStudio::BaseEditor;
using KStudio::FillStyle;
using KStudio::ShapeEditor;
using KStudio::StrokeStyle;

namespace {

// One stack serves the whole process. A test that counts steps from zero has to call clear() after
// its set-up, or steps recorded earlier are counted too.
KStudio::UndoManager* undo()
{
    return KStudio::UndoManager::instance();
}

// The three pointers stay null until start() has run, so each test calls it first. They point into
// the open studio and are not deleted here.
class StudioStyles : public StudioCanvas {
protected:
    void start()
    {
        open(writeScene(home.path() + "/styles.ksprj", QString()));
        styles = studio->stylesView();
        ASSERT_NE(styles, nullptr);
        document = studio->sceneManager();
        scene = document->currentScene();
    }
    // The box runs from (-40, -20) to (40, 20), so the shape's own origin is its middle. If no
    // ShapeEditor comes back, the failure is recorded, the styling is skipped and the caller gets
    // null.
    ShapeEditor* rectangle(const QPointF& at, const FillStyle& fill, const StrokeStyle& stroke)
    {
        auto* shape = dynamic_cast<ShapeEditor*>(
            studiotest::addRectangle(document, scene, QRectF(-40, -20, 80, 40), at));
        EXPECT_NE(shape, nullptr);
        if (shape) {
            shape->setFill(fill);
            shape->setStroke(stroke);
        }
        return shape;
    }
    // Returns null when no item has exactly this text, and the first one when several have. The
    // item belongs to the list, so the pointer lasts no longer than the item does there.
    QListWidgetItem* item(const QString& name) const
    {
        const QList<QListWidgetItem*> found = styles->list()->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Imitates the pointer by sending the event straight to the list, without moving the real
    // cursor. A null item stands for a place in the list where no item lies.
    void hoverOver(QListWidgetItem* over)
    {
        QWidget* list = styles->list();
        // visualItemRect() answers in viewport coordinates, but the event goes to the list itself,
        // so the item's centre has to be mapped first. For null the point is 3 pixels in from the
        // bottom right corner: a list of 200 x 300 gives (197, 297), which has to be free of
        // items.
        const QPoint at = over ? styles->list()->viewport()->mapTo(list, styles->list()->visualItemRect(over).center())
                               : QPoint(list->width() - 3, list->height() - 3);
        QHoverEvent move(QEvent::HoverMove, at, at - QPoint(1, 0));
        QApplication::sendEvent(list, &move);
    }
    void hoverLeave()
    {
        // The new position (-1, -1) lies outside the widget, as it does when the pointer has
        // really left.
        QHoverEvent leave(QEvent::HoverLeave, QPoint(-1, -1), QPoint(1, 1));
        QApplication::sendEvent(styles->list(), &leave);
    }
    void select(const QList<BaseEditor*>& objects) { document->getSelection()->setSelection(objects); }

    StylesView* styles = nullptr;
    KStudio::SceneManager* document = nullptr;
    KStudio::SceneEditor* scene = nullptr;
};

FillStyle solid(const QColor& colour)
{
    return FillStyle(FillStyle::Solid, colour);
}

StrokeStyle line(double width, const QColor& colour = Qt::black)
{
    StrokeStyle stroke(FillStyle::Solid);
    stroke.width = width;
    stroke.color = colour;
    return stroke;
}

} // namespace

// Checks the bytes on disk first, then saves over the same name, and at the end loads the folder
// into a second view that shares nothing with the first but the files.
TEST_F(StudioStyles, AStyleFileHoldsTheFormatsEightLinesAndLoadsAgain)
{
    start();
    ShapeEditor* shape = rectangle(QPointF(300, 200), solid(QColor(10, 200, 30)), line(2));
    ASSERT_TRUE(styles->addStyle(shape, "Green"));
    const QString path = styles->shapeFolder() + "/Green.stl";
    ASSERT_TRUE(QFileInfo(path).isFile());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains('\r')) << "line feeds only";
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 10) << "the nine lines of a shape's style, each ended";
    EXPECT_EQ(lines.last(), QByteArray());
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    EXPECT_EQ(lines[1], "<Styles>");
    EXPECT_EQ(lines[2], "  <ObjectStyle name=\"Green\">");
    EXPECT_EQ(lines[3], "    <Object typename=\"RectangleShape\">");
    EXPECT_TRUE(lines[4].startsWith("      <Property id=\"fill\" type=\"22\" value=\"")) << lines[4].constData();
    EXPECT_TRUE(lines[5].startsWith("      <Property id=\"stroke\" type=\"23\" value=\"")) << lines[5].constData();
    EXPECT_TRUE(lines[4].endsWith("\"></Property>"));
    EXPECT_EQ(lines[6], "    </Object>");
    EXPECT_EQ(lines[7], "  </ObjectStyle>");
    EXPECT_EQ(lines[8], "</Styles>");
    // The search text with four spaces skips the ObjectStyle line, which is indented by two, and
    // so finds the Object line. The slice ends before the closing ObjectStyle line and has to
    // equal the text of ObjectSaveStyle byte for byte, line feeds included.
    EXPECT_EQ(bytes.mid(bytes.indexOf("    <Object"), bytes.indexOf("  </ObjectStyle>") - bytes.indexOf("    <Object")),
              KStudio::Utils::ObjectSaveStyle(shape, 4).toUtf8());
    EXPECT_TRUE(bytes.endsWith("</Styles>\n"));
    ASSERT_NE(item("Green"), nullptr);
    EXPECT_EQ(item("Green")->data(Qt::UserRole).toString(), path);
    EXPECT_EQ(item("Green")->icon().availableSizes().value(0, QSize(96, 54)), QSize(96, 54));

    // Saved again under the same name: one item, the last one.
    ShapeEditor* other = rectangle(QPointF(600, 200), solid(QColor(200, 0, 0)), line(4));
    // Blue is saved in between so that Green is no longer last. Saving Green again must turn the
    // order Green, Blue into Blue, Green; without Blue, an item replaced where it stood would pass
    // as well.
    ASSERT_TRUE(styles->addStyle(other, "Blue"));
    ASSERT_TRUE(styles->addStyle(other, "Green"));
    EXPECT_EQ(styles->list()->findItems("Green", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(styles->list()->item(styles->list()->count() - 1)->text(), "Green");

    // A second library on the same folder lists both with their styles.
    StylesView again;
    again.initialize();
    const QList<QListWidgetItem*> loaded = again.list()->findItems("Green", Qt::MatchExactly);
    ASSERT_EQ(loaded.size(), 1);
    // An item keeps its file path under UserRole, the fill under UserRole + 1 and the stroke under
    // UserRole + 2. Red and width 4 come from the second shape, which proves that the second save
    // replaced the contents of Green.stl and not just the item.
    EXPECT_EQ(loaded.first()->data(Qt::UserRole + 1).value<FillStyle>().color, QColor(200, 0, 0));
    EXPECT_DOUBLE_EQ(loaded.first()->data(Qt::UserRole + 2).value<StrokeStyle>().width, 4);
    EXPECT_EQ(again.list()->findItems("Blue", Qt::MatchExactly).size(), 1);
}

TEST_F(StudioStyles, NamesNoFileCanCarryAreMadeSafeAndEveryAcceptedNameLoadsAgain)
{
    start();
    ShapeEditor* shape = rectangle(QPointF(300, 200), solid(Qt::yellow), line(0));
    struct Case {
        QString name;
        bool accepted;
    };
    // Six names are accepted and four refused: the empty one, the blank one, "." and "..". The
    // counts of 6 further down follow from this table and change with it.
    const Case cases[] = {{"a/b", true},  {"../x", true}, {"", false},  {".", false},     {"..", false},
                          {"Q\"uote", true}, {"<&>", true}, {"ü", true}, {"tab\there", true}, {"   ", false}};
    for (const Case& c : cases)
        EXPECT_EQ(styles->addStyle(shape, c.name), c.accepted) << '"' << c.name.toStdString() << '"';
    // The walk starts one level above the style folder and goes through all subfolders, hidden
    // files included. A file that "../x" put beside the folder would therefore be met. The
    // canonical path is used so that a symbolic link in the home path does not make equal folders
    // compare as different.
    const QString folder = QDir(styles->shapeFolder()).canonicalPath();
    QDirIterator all(QFileInfo(folder).path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    int files = 0;
    while (all.hasNext()) {
        const QFileInfo info(all.next());
        // A file must lie directly in the style folder. Had "a/b" made a subfolder "a", the path
        // here would end in it and differ.
        EXPECT_EQ(info.canonicalPath(), folder) << info.filePath().toStdString();
        EXPECT_FALSE(info.fileName().startsWith('.')) << info.fileName().toStdString();
        ++files;
    }
    EXPECT_EQ(files, 6);
    EXPECT_FALSE(QFileInfo(QFileInfo(folder).path() + "/x.stl").exists()) << "nothing beside the folder";

    StylesView again;
    again.initialize();
    // The new view has to show each name as it was typed, "a/b" with its slash too, although a
    // file name cannot hold that character.
    for (const Case& c : cases)
        if (c.accepted) {
            EXPECT_EQ(again.list()->findItems(c.name, Qt::MatchExactly).size(), 1) << c.name.toStdString();
        }
    EXPECT_EQ(again.list()->count(), 6);

    // The filter: capitals match, blanks show every style.
    struct Filter {
        QString typed;
        int shown;
    };
    // The cases run on one field in this order. "zz" hides all six items, so the empty text after
    // it also proves that hidden items come back.
    for (const Filter& f : {Filter{"Q\"U", 1}, Filter{"   ", 6}, Filter{"zz", 0}, Filter{"", 6}}) {
        again.filterField()->setText(f.typed);
        int shown = 0;
        for (int i = 0; i < again.list()->count(); ++i)
            shown += again.list()->item(i)->isHidden() ? 0 : 1;
        EXPECT_EQ(shown, f.shown) << '"' << f.typed.toStdString() << '"';
    }
}

// Follows the two ways out of a preview: leaving the item, which puts the old look back, and
// clicking it, which keeps the new look as one step whose undo must skip the previewed state.
TEST_F(StudioStyles, HoverPreviewsWithoutAStepAndAClickAfterItIsOneStyleChange)
{
    start();
    ShapeEditor* one = rectangle(QPointF(300, 200), solid(QColor(255, 0, 0)), line(0));
    ShapeEditor* two = rectangle(QPointF(600, 200), solid(QColor(0, 0, 255)), line(3, Qt::green));
    ShapeEditor* source = rectangle(QPointF(900, 200), solid(QColor(250, 250, 0)), line(2, Qt::magenta));
    ASSERT_TRUE(styles->addStyle(source, "Yellow"));
    const StrokeStyle stored = styles->list()->item(0)->data(Qt::UserRole + 2).value<StrokeStyle>();
    EXPECT_DOUBLE_EQ(stored.width, 2) << "the item keeps the stroke; only the thumbnail draws it at 10";
    // The thumbnail's rounded rectangle spans (16, 9)-(80, 45): a stroke of 10 reaches 4 pixels
    // beyond its left edge, one of 2 would not.
    const QImage thumbnail = item("Yellow")->icon().pixmap(QSize(96, 54)).toImage();
    // Row 27 is halfway between 9 and 45, and column 12 lies 4 pixels outside the left edge at 16.
    // Half of a stroke of 10 is 5 pixels and covers it; half of a stroke of 2 is 1 pixel and does
    // not. The loose limits accept a magenta that smoothing has changed a little.
    const QColor beyond = thumbnail.pixelColor(12, 27);
    EXPECT_TRUE(beyond.red() > 180 && beyond.blue() > 180 && beyond.green() < 90)
        << "stroke drawn at 10: " << beyond.name().toStdString();
    // Taken by value before the first hover, so the previews cannot change what the later checks
    // compare with.
    const FillStyle oneFill = one->fill(), twoFill = two->fill();
    const StrokeStyle oneStroke = one->stroke(), twoStroke = two->stroke();
    select({one, two});
    undo()->clear();

    QListWidgetItem* yellow = item("Yellow");
    ASSERT_NE(yellow, nullptr);
    hoverOver(yellow);
    EXPECT_EQ(one->fill().color, QColor(250, 250, 0));
    EXPECT_EQ(two->fill().color, QColor(250, 250, 0));
    // One record for each selected object; the restore works from these records.
    EXPECT_EQ(styles->previewRecords(), 2);
    hoverOver(nullptr);
    EXPECT_EQ(one->fill(), oneFill) << "off the items: restored exactly";
    EXPECT_EQ(two->stroke(), twoStroke);
    // The second way out of a preview: the pointer leaves the list altogether instead of moving to
    // a free place in it.
    hoverOver(yellow);
    hoverLeave();
    EXPECT_EQ(one->stroke(), oneStroke);
    EXPECT_EQ(two->fill(), twoFill);
    EXPECT_EQ(undo()->size(), 0) << "previews record nothing";

    hoverOver(yellow);
    // The click goes to the viewport, so here the item's centre needs no mapping. It comes while
    // the preview is showing, when both shapes already have the yellow fill.
    QTest::mouseClick(styles->list()->viewport(), Qt::LeftButton, {}, styles->list()->visualItemRect(yellow).center());
    EXPECT_EQ(undo()->size(), 1);
    EXPECT_EQ(undo()->getUndoString(), "Style change");
    EXPECT_EQ(one->fill().color, QColor(250, 250, 0));
    EXPECT_DOUBLE_EQ(two->stroke().width, 2) << "applied at the stored width";
    // This state outlasts the click. While it holds, moving off the item must not put the old look
    // back, and it ends when the pointer leaves the list, as the last check shows.
    EXPECT_TRUE(styles->isStyleApplied());
    hoverOver(nullptr);
    EXPECT_EQ(one->fill().color, QColor(250, 250, 0)) << "after a click hovering changes nothing";
    undo()->undo();
    EXPECT_EQ(one->fill(), oneFill) << "undo returns the state from before the preview";
    EXPECT_EQ(two->stroke(), twoStroke);
    hoverLeave();
    EXPECT_FALSE(styles->isStyleApplied());
}

TEST_F(StudioStyles, AnObjectDeletedUnderThePreviewIsNeverRestored)
{
    start();
    ShapeEditor* kept = rectangle(QPointF(300, 200), solid(Qt::red), line(0));
    ShapeEditor* doomed = rectangle(QPointF(600, 200), solid(Qt::blue), line(0));
    ASSERT_TRUE(styles->addStyle(kept, "Red"));
    // The style was saved while the shape was red. Turning it white makes the preview differ from
    // the state before it; had it stayed red, the last check would pass without any restore.
    kept->setFill(solid(Qt::white));
    select({kept, doomed});
    hoverOver(item("Red"));
    ASSERT_EQ(styles->previewRecords(), 2);
    // The selection lets go of both objects before one is destroyed. The count of 1 afterwards
    // shows that the record of the kept shape does not depend on the selection, and doomed must
    // not be used from here on.
    document->getSelection()->clearSelection();
    document->destroyEditorObject(doomed, false);
    EXPECT_EQ(styles->previewRecords(), 1) << "the object model's removal drops its record";
    // Leaving now has one record to work through: kept turns white again and the destroyed shape
    // is not touched.
    hoverLeave();
    EXPECT_EQ(kept->fill(), solid(Qt::white));
}

TEST_F(StudioStyles, AddToStylesWritesTheFileAndAClickGivesASecondShapeTheFill)
{
    start();
    ShapeEditor* first = rectangle(QPointF(300, 200), solid(QColor(0, 128, 255)), line(0));
    ShapeEditor* second = rectangle(QPointF(600, 200), solid(Qt::white), line(0));
    select({first});
    QAction* add = nullptr;
    // The action is found by the text the user sees, so a changed menu text makes the check after
    // the loop fail.
    for (QAction* action : studio->menuEdit->actions())
        if (action->text() == "Add to Styles")
            add = action;
    ASSERT_NE(add, nullptr);
    QString seen;
    // Has to be arranged before trigger(), because the name is asked for while the action runs.
    // The checks straight after it already expect the prompt in seen and the file on disk.
    studiotest::answerName("Sky", &seen);
    add->trigger();
    EXPECT_TRUE(seen.startsWith("Style Name|")) << seen.toStdString();
    EXPECT_TRUE(QFileInfo(styles->shapeFolder() + "/Sky.stl").isFile());
    QListWidgetItem* sky = item("Sky");
    ASSERT_NE(sky, nullptr);
    // The selection moves to the second shape before the click, as a click styles what is selected
    // at that moment.
    select({second});
    QTest::mouseClick(styles->list()->viewport(), Qt::LeftButton, {}, styles->list()->visualItemRect(sky).center());
    EXPECT_EQ(second->fill().color, QColor(0, 128, 255));
    EXPECT_EQ(first->fill().color, QColor(0, 128, 255));
}
