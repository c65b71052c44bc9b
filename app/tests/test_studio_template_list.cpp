// The studio's template library in the standalone studio: a template saved from the canvas is
// listed with its preview, the search narrows the list, the caption strip does not scrub, and a
// drag onto the canvas makes the template's objects as one undo step in the placeholder's
// place, a cancelled drag leaving no step behind.

#include "app/studio/library/TemplateView.h"

#include "app/studio/KinetStudioForm.h"
#include "app/studio/library/MovieItem.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"

#include <QHoverEvent>
#include <QListWidget>
#include <QMutexLocker>

namespace {

using canvastest::StudioCanvas;

// Both tests begin with openWithTemplate(), which goes the user's way: draw, select, copy to a
// template. The small helpers ask the studio anew on each call, so none of them keeps a pointer
// that a change of the scene could outdate.
class StudioTemplateList : public StudioCanvas {
protected:
    // The studio with one template, "Lower Third", saved from a 200 x 100 rectangle.
    void openWithTemplate()
    {
        const QString path = canvastest::writeScene(home.path() + "/t.ksprj", "", QSize(320, 180));
        open(path, QSize(320, 180));
        KStudio::SceneManager* document = studio->sceneManager();
        KStudio::BaseEditor* box = nullptr;
        {
            // The engine draws the same scene, so the lock is held while the rectangle is added
            // and selected. The block ends before copyToTemplate(), which is called without it.
            QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
            box = studiotest::addRectangle(document, document->currentScene(), QRectF(0, 0, 200, 100), QPointF(160, 90));
            document->getSelection()->setSelection({box});
        }
        // The name has to be ready before copyToTemplate() asks for it.
        studiotest::answerName("Lower Third");
        studio->copyToTemplate();
        ASSERT_EQ(panel()->names(), QStringList{"Lower Third"});
    }
    TemplateView* panel() const { return studio->form()->templateView; }
    QListWidget* list() const { return panel()->list(); }
    KStudio::UndoManager* undo() const { return KStudio::UndoManager::instance(); }
    // Counts the direct children of the scene, so a drag's placeholder counts while it is there.
    int objects() const { return studio->sceneManager()->currentScene()->childList().size(); }
    // Takes a point in viewport coordinates, as visualItemRect() gives them, and maps it because
    // the event is sent to the list.
    void hover(const QPoint& atViewport)
    {
        const QPoint at = list()->viewport()->mapTo(list(), atViewport);
        QHoverEvent move(QEvent::HoverMove, at, at);
        QApplication::sendEvent(list(), &move);
    }
};

} // namespace

TEST_F(StudioTemplateList, TheSearchNarrowsTheListAndTheCaptionStripDoesNotScrub)
{
    openWithTemplate();
    auto* item = dynamic_cast<MovieItem*>(list()->item(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind(), MovieItem::Template);
    // The size is that of the saved rectangle, not the 320 x 180 of the scene.
    EXPECT_EQ(item->originRect()->size(), QSizeF(200, 100)) << "the template's size";
    EXPECT_FALSE(item->icon().isNull()) << "the first picture of its preview";

    struct Case {
        QString text;
        bool shown;
    };
    // "LOWER" shows that case does not matter, "r th" that a match may run across the space
    // between words, and three blanks that a blank search hides nothing.
    const Case cases[] = {{"", true}, {"LOWER", true}, {"r th", true}, {"   ", true}, {"upper", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable("'" + c.text + "'"));
        panel()->searchField()->setText(c.text);
        EXPECT_EQ(!item->isHidden(), c.shown);
    }
    // The last case has hidden the item, and a hidden item has no rectangle to point at, so the
    // search is cleared before the hovering starts.
    panel()->searchField()->clear();

    const QRect visual = list()->visualItemRect(item);
    // Five pixels above the item's lower edge lies the caption. The list still takes note of the
    // pointer there, but the preview must stay on its first frame.
    hover(QPoint(visual.center().x(), visual.bottom() - 5));
    EXPECT_FALSE(item->isPlaying());
    EXPECT_EQ(item->currentFrame(), 0.0) << "no scrub over the caption";
    EXPECT_TRUE(panel()->isDrawPosition());
    // Leaves 5 pixels free on each side and goes three quarters along the rest: an item 170 wide
    // gives 5 + 160 * 3 / 4 = 125 from its left edge. Ten pixels below the top is well above the
    // caption.
    hover(QPoint(visual.left() + 5 + (visual.width() - 10) * 3 / 4, visual.top() + 10));
    EXPECT_GT(item->currentFrame(), 0.0) << "three quarters into the preview";
    QHoverEvent leave(QEvent::HoverLeave, QPoint(-1, -1), QPoint(0, 0));
    QApplication::sendEvent(list(), &leave);
    EXPECT_FALSE(panel()->isDrawPosition());
}

TEST_F(StudioTemplateList, ADropIsOneUndoStepInThePlaceholdersPlaceAndACancelledDragLeavesNone)
{
    openWithTemplate();
    // The drag calls below pass null and name no template, so the current row has to be set first.
    list()->setCurrentRow(0);
    undo()->clear();
    const int before = objects();

    // Over the canvas and away again: nothing stays, no step.
    QPointF point(100, 60);
    ASSERT_TRUE(panel()->onDragEnter(nullptr, point));
    ASSERT_NE(panel()->placeholder(), nullptr);
    EXPECT_TRUE(panel()->placeholder()->isPreviewType());
    EXPECT_EQ(objects(), before + 1);
    panel()->onDragLeave();
    EXPECT_EQ(panel()->placeholder(), nullptr);
    EXPECT_EQ(objects(), before);
    EXPECT_EQ(undo()->size(), 0) << "a cancelled drag leaves no undo step";

    // Over the canvas, moved, dropped: the placeholder's middle follows the pointer.
    ASSERT_TRUE(panel()->onDragEnter(nullptr, point));
    // Fetched again because the second drag makes its own placeholder; the first one went with
    // onDragLeave().
    KStudio::BaseEditor* placeholder = panel()->placeholder();
    QPointF to(200, 120);
    EXPECT_TRUE(panel()->onDragMove(KStudio::HandlerCanvas, 0, to));
    const QRectF box = placeholder->sceneBoundingRect();
    EXPECT_NEAR(box.center().x(), 200, 1.5);
    EXPECT_NEAR(box.center().y(), 120, 1.5);
    // Read before the drop, since panel()->placeholder() is null afterwards and the new object
    // must take over this place in the stacking order.
    const int z = placeholder->zIndex();
    EXPECT_EQ(undo()->size(), 0);
    // Taken while the placeholder is still a child of the scene, so it is in this list.
    const QList<KStudio::BaseLayer*> kept = studio->sceneManager()->currentScene()->childList();
    panel()->onDragDropped(KStudio::HandlerCanvas, to);
    EXPECT_EQ(panel()->placeholder(), nullptr);
    EXPECT_EQ(objects(), before + 1) << "the template's object in the placeholder's place";
    ASSERT_EQ(undo()->size(), 1);
    EXPECT_EQ(undo()->getUndoString(), "Add Template");
    KStudio::BaseEditor* made = nullptr;
    // The made object is a child that was not there before the drop. The second condition covers
    // one found at the placeholder's address, which contains() alone would take for an old child.
    for (KStudio::BaseLayer* child : studio->sceneManager()->currentScene()->childList())
        if (!kept.contains(child) || child == placeholder)
            made = dynamic_cast<KStudio::BaseEditor*>(child);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->isPreviewType());
    EXPECT_EQ(made->zIndex(), z);
    EXPECT_EQ(made->startFrame(), 0);
    // Frames count from 0, so a template dropped on the scene ends at its duration less one.
    EXPECT_EQ(made->endFrame(), studio->sceneManager()->currentScene()->duration() - 1);

    undo()->undo();
    // The count returns to before, not to before + 1: undo must not bring the placeholder back.
    EXPECT_EQ(objects(), before) << "undo takes the template's objects away";
}
