// The studio's effect library and effect stack on the standalone studio with its own engine and
// the real effect library: the tree and its filter, effects and generators added by drag or by
// the Effect menu as named undo steps, the stack's order and its header drags, and the effect
// editor's rows, steps and deletion; an edit script's effect listed on the Effect page, its box
// following undo and redo; the effect's eye and a typed value, one step each, and the canvas's
// grain following their undo. The page is clicked and typed on as the operator does: the tests run
// in the desktop test program, each on a display of its own.

#include "app/config/effects/EffectRows.h"
#include "app/studio/library/EffectView.h"
#include "app/studio/properties/CollapsibleWidget.h"
#include "app/studio/properties/EffectStackView.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/studio/timeline/TimeLineLayer.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/model/BaseEffect.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/editors/EffectEditor.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"
#include "libwidgets/widgets/small/TreeWidget.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QAction>
#include <QMutexLocker>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMimeData>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>


using namespace canvastest;
using KStudio::BaseEditor;
using KStudio::PropertyValue;


namespace effectstest {


// One manager serves the whole process, so its history outlives a test's scene. The step counts in
// the tests hold from the last clear().
KStudio::UndoManager* undo()
{
    return KStudio::UndoManager::instance();
}

// Fixture for the effect tests. openWith() comes first in each test: it fills the pointers the
// other helpers read. The helpers then act on the panel and the scene directly or by mouse, and
// look objects, tree entries and editors up afresh on each call, so their results follow undo and
// redo.
class StudioEffects : public StudioCanvas {
protected:
    // Writes the script lines into a project file under the test's home directory and opens it in
    // the studio. It returns void because ASSERT_* needs a void function.
    void openWith(const QString& lines)
    {
        open(writeScene(home.path() + "/effects.ksprj", lines));
        panel = studio->effectView();
        ASSERT_NE(panel, nullptr);
        document = studio->sceneManager();
        scene = document->currentScene();
        ASSERT_NE(scene, nullptr);
        // Done last, so that a test counts its own steps from zero, whatever opening the scene
        // recorded.
        undo()->clear();
    }
    // Finds a tree entry by the exact text of its category and its effect. An unknown category
    // skips the loop, so either name missing gives null; the tests check the result before using
    // it.
    QTreeWidgetItem* entry(const QString& category, const QString& effect) const
    {
        QTreeWidgetItem* root = panel->findTopLevelItem(category);
        for (int i = 0; root && i < root->childCount(); ++i)
            if (root->child(i)->text(0) == effect)
                return root->child(i);
        return nullptr;
    }
    // The names a user could reach under the current filter, in tree order. Hiding a category does
    // not set the hidden flag of its children, so both flags are tested. Collapsed categories
    // still count, since being collapsed is not being hidden.
    QStringList visibleEffects() const
    {
        QStringList names;
        for (int i = 0; i < panel->treeWidget->topLevelItemCount(); ++i) {
            QTreeWidgetItem* root = panel->treeWidget->topLevelItem(i);
            for (int j = 0; j < root->childCount(); ++j)
                if (!root->isHidden() && !root->child(j)->isHidden())
                    names << root->child(j)->text(0);
        }
        return names;
    }
    // Keeps the order of the tree, so comparing the result with a sorted list checks the order as
    // well as the contents.
    QStringList visibleCategories() const
    {
        QStringList names;
        for (int i = 0; i < panel->treeWidget->topLevelItemCount(); ++i)
            if (!panel->treeWidget->topLevelItem(i)->isHidden())
                names << panel->treeWidget->topLevelItem(i)->text(0);
        return names;
    }
    // The cast gives null for a null lookup and for a child that is no BaseEditor, so tests assert
    // the result before they rely on it.
    BaseEditor* object(const QString& alias) const { return dynamic_cast<BaseEditor*>(scene->findChildAlias(alias)); }
    // One entry for each layer the owner reports, in the owner's order. A layer that is no
    // BaseEditor would appear as null and not be dropped, so the size stays the true number of
    // effects.
    QList<BaseEditor*> effectsOf(BaseEditor* owner) const
    {
        QList<BaseEditor*> list;
        for (KStudio::BaseLayer* layer : owner->effectEditors())
            list << dynamic_cast<BaseEditor*>(layer);
        return list;
    }
    // A drag of the entry as the canvas's registry hands it on: enter, moves to pos, then a drop
    // there (or a leave).
    bool dragTo(QTreeWidgetItem* item, const QPointF& pos, bool drop = true)
    {
        // onDragEnter() is given no item, so the tree's current item is what tells the panel which
        // entry is being dragged. It has to be set before the enter.
        panel->treeWidget->setCurrentItem(item);
        QPointF p = pos;
        // A refused drag ends here: no move, drop or leave follows an enter that was turned down.
        if (!panel->onDragEnter(nullptr, p))
            return false;
        panel->onDragMove(KStudio::HandlerCanvas, 0, p);
        if (drop)
            panel->onDragDropped(KStudio::HandlerCanvas, p);
        else
            panel->onDragLeave();
        return true;
    }
    // Creates a library effect under owner without going through the panel, so a test can choose
    // the stacking index. The function returns a value, which rules out ASSERT_*: an unknown name
    // is reported with EXPECT_NE and then gives null.
    BaseEditor* addEffect(BaseEditor* owner, const QString& name, const QString& category, int z)
    {
        LibEffect* lib = KinetEngine::instance()->libEffect();
        BaseEffect* effect = lib->findEffect(name);
        EXPECT_NE(effect, nullptr) << name.toStdString();
        if (!effect)
            return nullptr;
        EXPECT_EQ(effect->categoryName(), category);
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{KStudio::PT_STRING, QString(), QString()});
        map.insert("name", PropertyValue{KStudio::PT_STRING, name, QString()});
        // Marks the object as an effect, which the effect of an edit script does not have.
        map.insert("effectType", PropertyValue{KStudio::PT_BOOL, true, QString()});
        map.insert("effect", PropertyValue{KStudio::PT_EFFECT, effect->effectModel(), QString()});
        map.insert("zindex", PropertyValue{KStudio::PT_INT, z, QString()});
        return document->createEditorObject(owner, "Effect", map, false, true, true);
    }
    // The side panel's "Effect" page made current, so the stack is laid out on screen.
    void showPanel()
    {
        // Walks up from the panel and, in every tab widget on the way, selects the page that holds
        // it. Going through all the ancestors covers tab widgets nested in one another, where a
        // single hidden outer page would keep the stack invisible.
        for (QWidget* w = panel; w; w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(panel))
                        tabs->setCurrentIndex(i);
        EXPECT_TRUE(apptest::waitUntil([&] { return panel->effectStackView()->isVisible(); }));
        // Gives the second pane eight times the share of the first, so the effect rows have room
        // to be clicked. The events are processed afterwards because positions and sizes read by
        // the tests must be those of the new layout.
        panel->splitter->setSizes({100, 800});
        QApplication::processEvents();
    }
    // Searches the editors the stack lists at this moment. Null means the effect is not on the
    // page, which is how tests tell that an editor has gone. Look it up again after presenting
    // another object or after an undo.
    CollapsibleWidget* editorOf(BaseEditor* effect) const
    {
        for (CollapsibleWidget* w : panel->effectStackView()->collapsibleWidgets())
            if (w->effectEditor() == effect)
                return w;
        return nullptr;
    }

    // A click on the canvas where the shape is uppermost; true once the Effect page presents it.
    bool clickOn(BaseEditor* shape, const QPointF& inside)
    {
        // The point is in scene coordinates; mapFromScene() turns it into viewport coordinates,
        // which is why the click goes to the viewport and not to the view. The result is waited
        // for, as the page may follow the click a little later.
        GraphicsView* canvas = studio->graphicsView();
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, canvas->mapFromScene(inside));
        return apptest::waitUntil([&] { return panel->effectStackView()->presented() == shape; });
    }
    // The effect's parameter of that name (an empty one when it has none).
    static EffectValue valueOf(KStudio::EffectEditor* effect, const QString& name)
    {
        const EffectModel model = effect->effect(); // a copy: the loop must not outlive it
        for (const EffectValue& v : model.values())
            if (v.name == name)
                return v;
        // Marks the test as failed but lets it run on, so the caller compares against an empty
        // value and the message names the missing parameter.
        ADD_FAILURE() << "the effect has no value " << name.toStdString();
        return EffectValue();
    }

    // These three are null until openWith() has run. They are borrowed from the studio, never
    // deleted here.
    EffectView* panel = nullptr;
    KStudio::SceneManager* document = nullptr;
    KStudio::SceneEditor* scene = nullptr;
};

// Two boxes as the studio's tools draw them, Low partly under High, and the Noise effect "Grain"
// an edit script put on Low (grain of the value given, coloured, moving at every frame or not).
QString grainOnLow(int value, bool animated)
{
    // Low covers x 300 to 500 and y 200 to 300, High x 350 to 550 and y 220 to 320, so they
    // overlap from (350, 220) to (500, 300). The points the tests click depend on this: (320, 250)
    // is on Low alone, (520, 300) on High alone. %1 takes the noise value and %2 the Animated
    // flag, written as a JSON true or false.
    return QStringLiteral(
               "create RectangleShape - Low {\"displayType\": true, \"size\": [0, 0, 200, 100], \"position\": "
               "[300, 200], \"fill\": {\"type\": 1, \"color\": \"#ffff0000\"}}\n"
               "create RectangleShape - High {\"displayType\": true, \"size\": [0, 0, 200, 100], \"position\": "
               "[350, 220], \"fill\": {\"type\": 1, \"color\": \"#ff00ff00\"}}\n"
               "create Effect @Low Grain {\"effect\": {\"categoryName\": \"Noise\", \"effectName\": \"Noise\", "
               "\"values\": [{\"kind\": 1, \"name\": \"NoiseValue\", \"minimum\": 0, \"maximum\": 100, \"value\": %1}, "
               "{\"kind\": 2, \"name\": \"Color\", \"flag\": true}, {\"kind\": 2, \"name\": \"Animated\", \"flag\": %2}]}}\n")
        .arg(value)
        .arg(animated ? "true" : "false");
}

// The same two rectangles at the same places as in grainOnLow(), without an effect, for the tests
// that add their own. (400, 250) lies in both boxes, (320, 205) in Low alone.
const QString kTwoBoxes = QStringLiteral(
    "create RectangleShape - Low {\"size\": [0, 0, 200, 100], \"position\": [300, 200], "
    "\"fill\": {\"type\": 1, \"color\": \"#ffff0000\"}}\n"
    "create RectangleShape - High {\"size\": [0, 0, 200, 100], \"position\": [350, 220], "
    "\"fill\": {\"type\": 1, \"color\": \"#ff00ff00\"}}\n");


// The share of the pixels of the canvas area that differ from the box's plain red: the grain.
double grainIn(const QImage& shot, const QRect& area)
{
    // A pixel counts when its summed distance from pure red is above 6, which lets small rounding
    // differences through: (250, 1, 0) gives 5 + 1 + 0 = 6 and is plain, (250, 2, 0) gives 7 and
    // is grain. The bounds are inclusive because QRect's bottom() and right() are the last row and
    // column inside it. The area must not be empty, since its pixel count is the divisor.
    int grainy = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            grainy += std::abs(c.red() - 255) + c.green() + c.blue() > 6;
        }
    return double(grainy) / (area.width() * area.height());
}

} // namespace effectstest

using namespace effectstest;


TEST_F(StudioEffects, TheTreeListsEveryCategoryAndFiltersEffectsByNameOnly)
{
    // No objects are needed: the tree is filled from the library, not from the scene.
    openWith(QString());
    LibEffect* lib = KinetEngine::instance()->libEffect();
    ASSERT_NE(lib, nullptr);
    QStringList sorted = lib->categories();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(visibleCategories(), sorted) << "every category, empty ones too, in ascending order";
    QTreeWidgetItem* invert = entry("ColorCorrection", "Invert");
    ASSERT_NE(invert, nullptr);
    // The entry carries its effect's model under Qt::UserRole, beside the visible text.
    EXPECT_EQ(invert->data(0, Qt::UserRole).value<EffectModel>().effectName(), "Invert");
    EXPECT_FALSE(panel->findTopLevelItem("Blur")->flags() & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(invert->flags() & Qt::ItemIsDragEnabled);
    EXPECT_EQ(panel->findTopLevelItem("blur"), nullptr) << "the category lookup is exact";

    // The expected counts are worked out from the library itself, so adding or removing effects
    // there does not break the test.
    QStringList all;
    QStringList withEffects;
    QStringList blurs;
    for (const QString& category : lib->categories()) {
        const QStringList names = lib->effectList(category);
        all << names;
        if (!names.isEmpty())
            withEffects << category;
        for (const QString& name : names)
            if (name.contains("blur", Qt::CaseInsensitive))
                blurs << name;
    }
    std::sort(withEffects.begin(), withEffects.end());
    // With no match in the library, the "blur" cases would pass while showing nothing.
    ASSERT_FALSE(blurs.isEmpty());

    struct Case {
        QString typed;
        int shown;
        bool expanded;
    };
    // Each text replaces the one before, so the order matters: the empty text comes last to show
    // that the tree goes back to all categories, collapsed. Two blanks are not the same as no
    // text: they show every effect and expand the tree, but hide the categories without effects.
    // "Stylize" matches no effect name, so 0 entries stay visible, yet the category items are
    // still expanded underneath.
    for (const Case& c : {Case{"blur", int(blurs.size()), true}, Case{"BLUR", int(blurs.size()), true},
                          Case{"  ", int(all.size()), true}, Case{"Stylize", 0, true},
                          Case{"", int(all.size()), false}}) {
        panel->lineEdit->setText(c.typed);
        EXPECT_EQ(visibleEffects().size(), c.shown) << '"' << c.typed.toStdString() << '"';
        if (c.typed == "  ") {
            EXPECT_EQ(visibleCategories(), withEffects) << "blank: every category that has effects";
        }
        if (c.typed == "Stylize") {
            EXPECT_TRUE(visibleCategories().isEmpty()) << "a category name alone keeps nothing";
        }
        if (c.typed.isEmpty()) {
            EXPECT_EQ(visibleCategories(), sorted);
        }
        EXPECT_EQ(panel->findTopLevelItem("Blur")->isExpanded(), c.expanded) << '"' << c.typed.toStdString() << '"';
    }
}

TEST_F(StudioEffects, AnEffectDroppedOnTheCanvasGoesIntoTheTopmostObjectAsOneStep)
{
    openWith(kTwoBoxes);
    BaseEditor* low = object("Low");
    BaseEditor* high = object("High");
    ASSERT_TRUE(low && high);
    QTreeWidgetItem* invert = entry("ColorCorrection", "Invert");
    ASSERT_NE(invert, nullptr);
    // Taken before the drag, to show afterwards that neither leaving nor dropping leaves the drag
    // object in the scene.
    const int children = scene->childList().size();

    // Over the overlap the upper box is lit; leaving takes the drag object and the light away.
    panel->treeWidget->setCurrentItem(invert);
    // Inside both boxes, so the choice falls to the stacking order: High is lit and Low is not.
    QPointF overlap(400, 250);
    ASSERT_TRUE(panel->onDragEnter(nullptr, overlap));
    ASSERT_NE(panel->dragObjectInScene(), nullptr);
    EXPECT_EQ(panel->dragObjectInScene()->editorType(), KStudio::EditorEffect);
    panel->onDragMove(KStudio::HandlerCanvas, 0, overlap);
    EXPECT_TRUE(high->isPreviewType());
    EXPECT_FALSE(low->isPreviewType());
    // Left of High's edge at x 350 and above its top at y 220, so only Low lies under the cursor.
    // The light has to move from one box to the other and not add up.
    QPointF lowOnly(320, 205);
    panel->onDragMove(KStudio::HandlerCanvas, 0, lowOnly);
    EXPECT_TRUE(low->isPreviewType());
    EXPECT_FALSE(high->isPreviewType());
    panel->onDragLeave();
    EXPECT_FALSE(low->isPreviewType());
    EXPECT_EQ(panel->dragObjectInScene(), nullptr);
    EXPECT_EQ(scene->childList().size(), children);
    EXPECT_EQ(undo()->size(), 0) << "the drag object never reaches the history";

    // Dropped over the overlap: one effect in the upper box, one step, and its editor in the stack.
    ASSERT_TRUE(dragTo(invert, overlap));
    // dragTo() begins with an enter of its own, as the leave above ended the first drag and
    // removed its object. The drop must find the upper box again.
    ASSERT_EQ(effectsOf(high).size(), 1);
    EXPECT_TRUE(effectsOf(low).isEmpty());
    auto* effect = dynamic_cast<KStudio::EffectEditor*>(effectsOf(high).first());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->effect().effectName(), "Invert");
    EXPECT_EQ(effect->aliasName(), "Invert");
    // The new effect runs to the last frame of the box it was dropped on.
    EXPECT_EQ(effect->endFrame(), high->endFrame());
    EXPECT_NE(effect->keyframeManagerEditor(), nullptr);
    EXPECT_EQ(undo()->size(), 1);
    EXPECT_EQ(undo()->getUndoString(), "Invert effect add");
    EXPECT_EQ(panel->effectStackView()->presented(), high);
    ASSERT_NE(editorOf(effect), nullptr);
    EXPECT_EQ(scene->childList().size(), children) << "the drag object is gone";
    EXPECT_FALSE(high->isPreviewType());
    // One undo takes the effect out of the box and its editor off the page; the test does not
    // present the box again in between.
    undo()->undo();
    EXPECT_TRUE(effectsOf(high).isEmpty());
    EXPECT_TRUE(panel->effectStackView()->collapsibleWidgets().isEmpty());
}

TEST_F(StudioEffects, TheMenuAddsToTheSelectionAndRemovesAsOneStepAndPlacesGenerators)
{
    openWith(kTwoBoxes);
    BaseEditor* low = object("Low");
    BaseEditor* high = object("High");
    // setEffect() reads both names from the menu action: its text is the effect, its data the
    // category.
    QAction none("Invert");
    none.setData("ColorCorrection");
    panel->setEffect(&none);
    EXPECT_EQ(undo()->size(), 0) << "nothing selected: nothing recorded";

    // Set through the document and then checked on the canvas, so that the menu action starts from
    // a selection both sides agree on.
    document->getSelection()->setSelection(QList<BaseEditor*>{low, high});
    ASSERT_EQ(studio->graphicsView()->scene()->selectedItems().size(), 2);
    panel->setEffect(&none);
    EXPECT_EQ(effectsOf(low).size(), 1);
    EXPECT_EQ(effectsOf(high).size(), 1);
    EXPECT_EQ(undo()->size(), 1);
    EXPECT_EQ(undo()->getUndoString(), "Invert effect add");
    // A second Invert on each box, so the removal has two effects per box to take. The steps are
    // add, add, remove, which makes 3; undoing the last one brings back two on each box, so the
    // single removal step covers four effects.
    panel->setEffect(&none);
    panel->removeEffect();
    EXPECT_TRUE(effectsOf(low).isEmpty());
    EXPECT_TRUE(effectsOf(high).isEmpty());
    EXPECT_EQ(undo()->size(), 3);
    EXPECT_EQ(undo()->getUndoString(), "remove effect");
    undo()->undo();
    EXPECT_EQ(effectsOf(low).size(), 2);
    EXPECT_EQ(effectsOf(high).size(), 2);

    LibEffect* lib = KinetEngine::instance()->libEffect();
    const QStringList generators = lib->effectList("Generator");
    ASSERT_FALSE(generators.isEmpty());
    QAction make(generators.first());
    make.setData("Generator");
    // The boxes are still in the scene, yet this action makes a new object instead of adding to
    // them: the category decides. The new generator also becomes the sole selection, which is how
    // the test gets hold of it.
    panel->setEffect(&make);
    EXPECT_EQ(undo()->getUndoString(), "Create Generator");
    QList<BaseEditor*> selected;
    document->getSelection()->getSelection(selected, true, false);
    ASSERT_EQ(selected.size(), 1);
    BaseEditor* generator = selected.first();
    EXPECT_EQ(generator->typeName(), "Generator");
    EXPECT_EQ(generator->pos(), QPointF(960, 540)) << "centred on the canvas";
    // Frames count from 0, so a scene of 100 frames ends at frame 99.
    EXPECT_EQ(generator->endFrame(), scene->duration() - 1);
    ASSERT_EQ(effectsOf(generator).size(), 1);
    EXPECT_EQ(dynamic_cast<KStudio::EffectEditor*>(effectsOf(generator).first())->effect().effectName(),
              generators.first());
    // An effect dropped on a box has a keyframe manager of its own; the one inside a generator has
    // none.
    EXPECT_EQ(effectsOf(generator).first()->keyframeManagerEditor(), nullptr);
}

TEST_F(StudioEffects, AGeneratorDragLeavesOneGeneratorWhereTheShapeWasAndAnEmptySceneRefusesEffects)
{
    openWith(QString());
    QTreeWidgetItem* invert = entry("ColorCorrection", "Invert");
    ASSERT_NE(invert, nullptr);
    // dragTo() returns false when the enter is refused, so no drop was sent. The null drag object
    // and the empty history show that nothing was half made.
    EXPECT_FALSE(dragTo(invert, QPointF(300, 200))) << "an empty scene refuses an effect";
    EXPECT_EQ(panel->dragObjectInScene(), nullptr);
    EXPECT_EQ(undo()->size(), 0);
    LibEffect* lib = KinetEngine::instance()->libEffect();
    const QStringList generators = lib->effectList("Generator");
    ASSERT_FALSE(generators.isEmpty());
    QTreeWidgetItem* item = entry("Generator", generators.first());
    ASSERT_NE(item, nullptr);
    panel->treeWidget->setCurrentItem(item);
    QPointF pos(700, 400);
    ASSERT_TRUE(panel->onDragEnter(nullptr, pos)) << "a generator needs no object";
    // While it is dragged, the generator is a plain "Shape" object in the scene. The generator
    // itself appears with the drop.
    BaseEditor* shape = panel->dragObjectInScene();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->typeName(), "Shape");
    panel->onDragMove(KStudio::HandlerCanvas, 0, pos);
    EXPECT_EQ(shape->sceneBoundingRect().center(), pos) << "the shape follows the cursor";
    // Read before the drop, because the shape is gone after it and the generator must stand at
    // exactly this position.
    const QPointF at = shape->pos();
    panel->onDragDropped(KStudio::HandlerCanvas, pos);
    EXPECT_EQ(undo()->size(), 1);
    EXPECT_EQ(undo()->getUndoString(), "Create Generator");
    // One child in a scene that was empty: the generator took the shape's place and the shape did
    // not stay beside it.
    ASSERT_EQ(scene->childList().size(), 1);
    auto* generator = dynamic_cast<BaseEditor*>(scene->childList().first());
    EXPECT_EQ(generator->typeName(), "Generator");
    EXPECT_EQ(generator->pos(), at);
    EXPECT_EQ(effectsOf(generator).size(), 1);
    undo()->undo();
    EXPECT_TRUE(scene->childList().isEmpty());
}

TEST_F(StudioEffects, TheStackShowsGeneratorsFirstThenEffectsByStackingIndex)
{
    openWith(kTwoBoxes);
    BaseEditor* low = object("Low");
    LibEffect* lib = KinetEngine::instance()->libEffect();
    const QStringList generators = lib->effectList("Generator");
    const QStringList colours = lib->effectList("ColorCorrection");
    ASSERT_GE(generators.size(), 1);
    ASSERT_GE(colours.size(), 2);
    BaseEditor* g1 = addEffect(low, generators.first(), "Generator", 4);
    BaseEditor* g2 = addEffect(low, generators.first(), "Generator", 2);
    BaseEditor* e1 = addEffect(low, colours.at(0), "ColorCorrection", 3);
    BaseEditor* e2 = addEffect(low, colours.at(1), "ColorCorrection", 1);
    ASSERT_TRUE(g1 && g2 && e1 && e2);
    // Set once all four objects exist, so the indices hold whatever adding a later one did to the
    // earlier ones. They are interleaved across both kinds, so that sorting by index alone would
    // give a different order.
    g1->setZIndex(4);
    g2->setZIndex(2);
    e1->setZIndex(3);
    e2->setZIndex(1);
    EffectStackView* stack = panel->effectStackView();
    // Given an effect and not its owner, the stack looks up the owner and presents that page.
    stack->presentView(e1);
    EXPECT_EQ(stack->presented(), low) << "an effect shows its owner's page";
    EXPECT_EQ(stack->stackedWidget()->currentWidget(), low->effectPage());
    QScrollArea* area = low->effectPage()->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    auto* layout = qobject_cast<QBoxLayout*>(area->widget()->layout());
    ASSERT_NE(layout, nullptr);
    // Read from the layout, since that is the order seen on screen. Items that are not effect
    // editors, such as spacers, fail the cast and are skipped.
    QList<BaseEditor*> order;
    for (int i = 0; i < layout->count(); ++i)
        if (auto* w = qobject_cast<CollapsibleWidget*>(layout->itemAt(i)->widget()))
            order << w->effectEditor();
    // Generators come first by rising index, 2 then 4; the effects follow by falling index, 3 then
    // 1.
    EXPECT_EQ(order, (QList<BaseEditor*>{g2, g1, e1, e2}));

    // The generator's title loses its last two characters and it cannot be deleted.
    CollapsibleWidget* generator = editorOf(g1);
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->title()->text(), g1->aliasName().left(g1->aliasName().size() - 2));
    // isHidden() tells that the button itself was hidden. isVisible() would also be false merely
    // because the page is not on screen, and this test does not bring it there.
    EXPECT_TRUE(generator->form().deleteBtn->isHidden());

    // Presenting null switches to the page at index 0 and forgets the owner.
    stack->presentView(nullptr);
    EXPECT_EQ(stack->stackedWidget()->currentIndex(), 0);
    EXPECT_EQ(stack->presented(), nullptr);
}

TEST_F(StudioEffects, DraggingAHeaderOverTwoOthersIsOneStepAndGeneratorsNeverDrag)
{
    openWith(kTwoBoxes);
    BaseEditor* low = object("Low");
    LibEffect* lib = KinetEngine::instance()->libEffect();
    const QStringList colours = lib->effectList("ColorCorrection");
    const QStringList generators = lib->effectList("Generator");
    ASSERT_GE(colours.size(), 3);
    BaseEditor* a = addEffect(low, colours.at(0), "ColorCorrection", 0);
    BaseEditor* b = addEffect(low, colours.at(1), "ColorCorrection", 1);
    BaseEditor* c = addEffect(low, colours.at(2), "ColorCorrection", 2);
    BaseEditor* g = addEffect(low, generators.first(), "Generator", 3);
    low->zIndexing();
    EffectStackView* stack = panel->effectStackView();
    // Comes before any press or drag, because the points sent below are worked out from the
    // headers' real positions.
    showPanel();
    stack->presentView(low);
    QApplication::processEvents();

    // Presses on a header at mid-height, 60 pixels in from its right end. The frame's geometry is
    // in its parent's coordinates, hence the mapping to the editor. The event goes straight to the
    // editor, whichever child lies at that point.
    const auto press = [&](BaseEditor* effect) {
        CollapsibleWidget* editor = editorOf(effect);
        QPoint at = editor->form().frame->geometry().center();
        at = editor->form().frame->parentWidget()->mapTo(editor, at);
        at.setX(editor->form().frame->parentWidget()->mapTo(editor, editor->form().frame->geometry().topRight()).x() - 60);
        QMouseEvent event(QEvent::MouseButtonPress, at, editor->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(editor, &event);
    };
    // The stack recognises the drag by the "effect" format alone. Its data is empty, so which
    // effect moves is decided by the header pressed before, not by the drag.
    QMimeData data;
    data.setData("effect", QByteArray());
    // Drag events are built and sent by hand, so no system drag with its own event loop is
    // involved. Nothing moves the mouse here, and each step of the gesture can be checked in
    // between.
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(stack, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the stack takes effect drags";
    // Moves the drag onto the upper part of an effect's header, at half its width and 4 pixels
    // down. Pending events run first and the editor is looked up each time, because the reorder
    // before may have moved the headers. Returns whether the stack accepted the move.
    const auto over = [&](BaseEditor* effect) {
        QApplication::processEvents();
        CollapsibleWidget* editor = editorOf(effect);
        const QPoint p = editor->mapTo(stack, QPoint(editor->form().frame->width() / 2, 4));
        QDragMoveEvent move(p, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(stack, &move);
        return move.isAccepted();
    };
    // Adding the four effects may have recorded steps; the counts below are for the drag alone.
    undo()->clear();
    // Compares the order before and after, so the check holds whichever way the indices run on the
    // page.
    const bool cAboveB = low->indexOfChild(c) > low->indexOfChild(b);
    press(c);
    EXPECT_TRUE(over(b));
    EXPECT_NE(low->indexOfChild(c) > low->indexOfChild(b), cAboveB) << "c passed b in the layer";
    // Taken after the first reorder, which has already moved c; a value from before it could be
    // out of date.
    const bool cAboveA = low->indexOfChild(c) > low->indexOfChild(a);
    EXPECT_TRUE(over(a));
    EXPECT_NE(low->indexOfChild(c) > low->indexOfChild(a), cAboveA) << "and then a";
    EXPECT_EQ(undo()->size(), 1) << "one step for the gesture's first reorder";
    EXPECT_EQ(undo()->getUndoString(), "Effect Drag&Drop");
    // The generator is left out because generators are sorted the other way and stand ahead of the
    // effects. The rest must run from the highest index down.
    QList<int> shown;
    QScrollArea* area = low->effectPage()->findChild<QScrollArea*>();
    auto* layout = qobject_cast<QBoxLayout*>(area->widget()->layout());
    for (int i = 0; i < layout->count(); ++i)
        if (auto* w = qobject_cast<CollapsibleWidget*>(layout->itemAt(i)->widget()))
            if (w->effectEditor() != g)
                shown << w->effectEditor()->zIndex();
    QList<int> sorted = shown;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    EXPECT_EQ(shown, sorted) << "the page follows the new order";

    // A generator's header takes no press, and no drag lands on it.
    undo()->clear();
    // From here no step may be recorded. Pressing g leaves nothing to drag, so the move over a is
    // accepted by the stack but changes no order. Then a is dragged onto g, where only g's place
    // and the history are checked, whatever the stack answers.
    const int gAt = low->indexOfChild(g);
    press(g);
    EXPECT_TRUE(over(a));
    EXPECT_EQ(undo()->size(), 0);
    press(a);
    over(g);
    EXPECT_EQ(low->indexOfChild(g), gAt);
    EXPECT_EQ(undo()->size(), 0);
}

TEST_F(StudioEffects, TheEditorShowsWholeNumbersAndRecordsEachEditAsAStep)
{
    openWith(kTwoBoxes);
    BaseEditor* low = object("Low");
    LibEffect* lib = KinetEngine::instance()->libEffect();
    // An effect with a number, a switch and a choice among the library's.
    BaseEffect* chosen = nullptr;
    // Goes through the whole library but keeps the first match, through the test on chosen. The
    // three flags start afresh for each effect, so all three kinds must be found in the same one.
    // A list needs at least two items, or its choice could not be changed below.
    for (const QString& category : lib->categories())
        for (BaseEffect* e : lib->findEffects(category)) {
            bool number = false, toggle = false, list = false;
            for (const EffectValue& v : e->values()) {
                number = number || v.type == EffectValue::Number;
                toggle = toggle || v.type == EffectValue::Switch;
                list = list || (v.type == EffectValue::List && v.items.size() > 1);
            }
            if (number && toggle && list && !chosen && category != "Generator")
                chosen = e;
        }
    ASSERT_NE(chosen, nullptr) << "the library has an effect with all three kinds";
    EffectModel stored = chosen->effectModel().value<EffectModel>();
    QList<EffectValue> values = stored.values();
    int numberAt = -1;
    // Changes the first number and leaves the others as the library has them. The fractions are
    // picked to tell cutting off from rounding: 0.5, 10.9 and 2.7 must show as 0, 10 and 2, where
    // rounding would give 11 and 3.
    for (int i = 0; i < values.size(); ++i)
        if (values[i].type == EffectValue::Number && numberAt < 0) {
            numberAt = i;
            values[i].minimum = 0.5;
            values[i].maximum = 10.9;
            values[i].value = 2.7;
        }
    stored.setValues(values);
    // The same properties as in addEffect(), but with the changed model in place of the library's
    // own and without a stacking index.
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{KStudio::PT_STRING, QString(), QString()});
    map.insert("name", PropertyValue{KStudio::PT_STRING, chosen->effectName(), QString()});
    map.insert("effectType", PropertyValue{KStudio::PT_BOOL, true, QString()});
    map.insert("effect", PropertyValue{KStudio::PT_EFFECT, QVariant::fromValue(stored), QString()});
    auto* effect = dynamic_cast<KStudio::EffectEditor*>(document->createEditorObject(low, "Effect", map, false, true, true));
    ASSERT_NE(effect, nullptr);
    panel->effectStackView()->presentView(low);
    CollapsibleWidget* editor = editorOf(effect);
    ASSERT_NE(editor, nullptr);
    auto* number = qobject_cast<DoublValue*>(editor->row(values[numberAt].name));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->spinBox->value(), 2);
    EXPECT_EQ(number->slider->value(), 2);
    EXPECT_EQ(number->spinBox->minimum(), 0);
    EXPECT_EQ(number->spinBox->maximum(), 10);
    EXPECT_EQ(number->slider->maximum(), 10);

    undo()->clear();
    // Takes the first switch and the first list with a choice, since rows are looked up by
    // parameter name.
    QString switchName, listName;
    for (const EffectValue& v : values) {
        if (v.type == EffectValue::Switch && switchName.isEmpty())
            switchName = v.name;
        if (v.type == EffectValue::List && v.items.size() > 1 && listName.isEmpty())
            listName = v.name;
    }
    auto* toggle = qobject_cast<BoolValue*>(editor->row(switchName));
    auto* list = qobject_cast<ListValue*>(editor->row(listName));
    ASSERT_TRUE(toggle && list);
    const bool wasChecked = toggle->checkBox->isChecked();
    // QTest would click the middle of the widget by default, which in a wide row can lie past the
    // box; a point 6 pixels from the left end lands on it.
    QTest::mouseClick(toggle->checkBox, Qt::LeftButton, {}, QPoint(6, toggle->checkBox->height() / 2));
    EXPECT_EQ(undo()->size(), 1);
    EXPECT_EQ(undo()->getUndoString(), effect->aliasName() + " effect change");
    // Wraps round at the end: with 3 items, index 2 goes to 0. As the list has at least two items
    // the index really changes, so the change signal is sent and a step recorded.
    list->list->setCurrentIndex((list->list->currentIndex() + 1) % list->list->count());
    EXPECT_EQ(undo()->size(), 2);
    // A named copy, so that the values outlive the loop that reads them.
    const EffectModel written = effect->effect();
    for (const EffectValue& v : written.values()) {
        if (v.name == switchName) {
            EXPECT_NE(v.checked, wasChecked);
        }
        if (v.name == listName) {
            EXPECT_EQ(v.text, list->list->currentData().toString());
        }
    }
    // A slider drag is one step; the first edit writes the whole number.
    number->slider->setFocus();
    QTest::keyClick(number->slider, Qt::Key_Right);
    EXPECT_EQ(undo()->size(), 3);
    EXPECT_EQ(effect->effect().values().at(numberAt).value, double(number->slider->value()));
    EXPECT_EQ(effect->effect().values().at(numberAt).value, std::floor(effect->effect().values().at(numberAt).value));

    // A mouse drag along the slider writes each step it passes, as one undo step.
    showPanel();
    QApplication::processEvents();
    Slider* slider = number->slider;
    // The key press above made the value whole, so storing it as an int loses nothing.
    const int before = effect->effect().values().at(numberAt).value;
    // Sends one mouse event at mid-height of the slider. held is the set of buttons still down
    // after the event, so the release passes none although it is the left button that was
    // released.
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons held) {
        const QPoint at(x, slider->height() / 2);
        QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    };
    // For a slider 200 wide, the press is at 2, the moves at 50, 100 and 150 and the release at
    // 198. showPanel() has to come first, because the step is a quarter of the slider's real width
    // and must not be 0.
    send(QEvent::MouseButtonPress, 2, Qt::LeftButton);
    for (int x = slider->width() / 4; x < slider->width(); x += slider->width() / 4)
        send(QEvent::MouseMove, x, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, slider->width() - 2, Qt::NoButton);
    EXPECT_NE(effect->effect().values().at(numberAt).value, before) << "the drag moved the value";
    EXPECT_EQ(undo()->size(), 4) << "the whole drag is one step";

    // A stored model whose parameter count differs from the library's shows the defaults.
    EffectModel shorter = chosen->effectModel().value<EffectModel>();
    QList<EffectValue> cut = shorter.values();
    cut.removeLast();
    shorter.setValues(cut);
    map.insert("effect", PropertyValue{KStudio::PT_EFFECT, QVariant::fromValue(shorter), QString()});
    auto* other = dynamic_cast<KStudio::EffectEditor*>(document->createEditorObject(low, "Effect", map, false, true, true));
    panel->effectStackView()->presentView(low);
    ASSERT_NE(editorOf(other), nullptr);
    EXPECT_EQ(editorOf(other)->model().values().size(), chosen->values().size());
}

TEST_F(StudioEffects, DeleteEffectRemovesItsOwnEditorAsOneStep)
{
    openWith(kTwoBoxes);
    BaseEditor* low = object("Low");
    LibEffect* lib = KinetEngine::instance()->libEffect();
    const QStringList colours = lib->effectList("ColorCorrection");
    BaseEditor* first = addEffect(low, colours.at(0), "ColorCorrection", 0);
    BaseEditor* second = addEffect(low, colours.at(1), "ColorCorrection", 1);
    panel->effectStackView()->presentView(low);
    CollapsibleWidget* editor = editorOf(second);
    ASSERT_NE(editor, nullptr);
    // Becomes null when the editor is destroyed, so the test can watch for that without touching a
    // freed object.
    QPointer<CollapsibleWidget> guard(editor);
    undo()->clear();
    // The button belongs to the editor it removes. The editor therefore leaves the page at once
    // but is destroyed later, and the checks below look at the two moments separately.
    QTest::mouseClick(editor->form().deleteBtn, Qt::LeftButton);
    EXPECT_EQ(effectsOf(low), QList<BaseEditor*>{first});
    EXPECT_EQ(panel->effectStackView()->collapsibleWidgets().size(), 1) << "out of the page at once";
    EXPECT_EQ(undo()->size(), 1);
    EXPECT_EQ(undo()->getUndoString(), colours.at(1) + " effect delete");
    EXPECT_EQ(document->getSelection()->getSelection().values(), QList<BaseEditor*>{first})
        << "the last effect left becomes the selection";
    // Deferred deletions are not carried out by every nested event loop, so they are sent
    // explicitly on each try.
    EXPECT_TRUE(apptest::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    })) << "the editor goes once its slot has returned";
    // Brings back the effect in the scene and its editor on the page, without presenting the box
    // again.
    undo()->undo();
    EXPECT_EQ(effectsOf(low).size(), 2);
    EXPECT_EQ(panel->effectStackView()->collapsibleWidgets().size(), 2);
}

TEST_F(StudioEffects, OverTheTimelineTheRowOrItsParentIsLitAndTheDropLandsInTheRowsLayer)
{
    openWith(kTwoBoxes);
    BaseEditor* low = object("Low");
    BaseEditor* high = object("High");
    QTreeWidgetItem* invert = entry("ColorCorrection", "Invert");
    // The record in which the timeline keeps where a drag would land. The test writes into it
    // directly in place of moving a mouse over the rows, so the panel sees just the placement
    // under test.
    TimeLineDropArea* area = studio->form()->timeline->layerList()->layerArea();
    ASSERT_NE(area, nullptr);
    panel->treeWidget->setCurrentItem(invert);
    QPointF centre(960, 540);
    ASSERT_TRUE(panel->onDragEnter(nullptr, centre));
    BaseEditor* dragged = panel->dragObjectInScene();
    ASSERT_NE(dragged, nullptr);
    struct Case {
        int placement;
        BaseEditor* lit;
    };
    // Dropping into the row would give the effect to Low, so Low is lit. Above the row the taker
    // would be its parent, here the scene, which cannot hold effects, and with no placement there
    // is no taker, so neither case lights anything.
    for (const Case& c : {Case{DropInto, low}, Case{DropAbove, nullptr}, Case{DropNone, nullptr}}) {
        *area = TimeLineDropArea{true, c.placement, low};
        panel->onDragMove(KStudio::HandlerTimeLineTrack, 0, centre);
        EXPECT_EQ(low->isPreviewType(), c.lit == low) << c.placement;
        EXPECT_FALSE(high->isPreviewType()) << c.placement;
        EXPECT_FALSE(scene->isPreviewType()) << c.placement;
    }
    // Above or below a top-level row the scene would take it: nothing is lit, nothing placed.
    *area = TimeLineDropArea();
    // The drag object has not been put into a row, so this drop has no owner for the effect and
    // must leave neither an effect nor a step.
    panel->onDragDropped(KStudio::HandlerTimeLineLayer, centre);
    EXPECT_TRUE(effectsOf(low).isEmpty());
    EXPECT_EQ(undo()->size(), 0) << "an effect never lands in a scene";

    // The timeline moved the drag object into the row: the effect lands there, at its index.
    ASSERT_TRUE(panel->onDragEnter(nullptr, centre));
    // The drop ended the first drag, so the pointer from it is out of date and has to be fetched
    // again after the new enter.
    dragged = panel->dragObjectInScene();
    // Does by hand what the timeline does during a drag: the object moves into the row and takes a
    // start frame. The drop reads both, so the effect starts at 10 in Low and is stretched to
    // Low's end.
    dragged->setParent(low);
    dragged->setStartFrame(10);
    panel->onDragDropped(KStudio::HandlerTimeLineLayer, centre);
    ASSERT_EQ(effectsOf(low).size(), 1);
    EXPECT_EQ(effectsOf(low).first()->startFrame(), 10);
    EXPECT_EQ(effectsOf(low).first()->endFrame(), low->endFrame());
    EXPECT_EQ(undo()->size(), 1);
    EXPECT_EQ(undo()->getUndoString(), "Invert effect add");
    EXPECT_EQ(panel->effectStackView()->presented(), low);
}

TEST_F(StudioEffects, TheDragObjectIsMadeOnlyBetweenTheEnginesFrames)
{
    openWith(kTwoBoxes);
    QTreeWidgetItem* invert = entry("ColorCorrection", "Invert");
    panel->treeWidget->setCurrentItem(invert);
    QMutex* mutex = KinetEngine::instance()->canvasChangeMutex();
    // Both flags are written by the thread and read by the test, so they are atomic.
    std::atomic<bool> locked{false};
    std::atomic<bool> released{false};
    // Plays a frame being drawn: holds the canvas mutex for 300 ms. released is set while the lock
    // is still held, as the lock goes at the end of the block, so whoever gets the mutex next is
    // sure to read true.
    std::thread frame([&] {
        QMutexLocker lock(mutex);
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = true;
    });
    // Waits until the thread really has the mutex. Otherwise onDragEnter() could get there first,
    // finish without waiting and leave released false.
    while (!locked)
        std::this_thread::yield();
    QPointF pos(400, 250);
    const bool accepted = panel->onDragEnter(nullptr, pos);
    EXPECT_TRUE(released) << "the drag object waited for the frame holding the canvas";
    // Joined before anything can leave the test, because destroying a thread that is still
    // joinable ends the program. The checks before it are EXPECT and not ASSERT for the same
    // reason.
    frame.join();
    EXPECT_TRUE(accepted);
    panel->onDragLeave();
}

// An effect an edit script put on a shape (it does not mark the object an effect, as the Effect
// page does) is on the Effect page once the shape is clicked; its "Animated" box, unticked with a
// click, follows Ctrl+Z and Ctrl+Shift+Z at once, as the effect's value does, and so it shows
// when the shape is clicked again. The Undo and Redo actions keep their one caption form, the
// side and the step's caption ("Undo ..."), after every undo and redo.
TEST_F(StudioEffects, AScriptsEffectIsListedAndItsBoxFollowsUndoAndRedo)
{
    // Starts with Animated on, so the click below turns it off.
    openWith(grainOnLow(60, true));
    BaseEditor* low = object("Low");
    BaseEditor* high = object("High");
    ASSERT_TRUE(low && high);
    ASSERT_EQ(effectsOf(low).size(), 1);
    auto* grain = dynamic_cast<KStudio::EffectEditor*>(effectsOf(low).first());
    ASSERT_NE(grain, nullptr);
    showPanel();

    // Low's left part, where High does not cover it.
    ASSERT_TRUE(clickOn(low, QPointF(320, 250))) << "the click presents Low on the Effect page";
    CollapsibleWidget* editor = editorOf(grain);
    ASSERT_NE(editor, nullptr) << "the script's effect is on the page";
    EXPECT_EQ(panel->effectStackView()->collapsibleWidgets().size(), 1);
    auto* animated = qobject_cast<BoolValue*>(editor->row("Animated"));
    ASSERT_NE(animated, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return animated->checkBox->isVisible(); }));
    // Reads the value from the effect itself and not from the box, so the two can be compared and
    // a box that lags behind is caught.
    const auto held = [&] {
        const auto effect = grain->effect(); // a copy: the loop must not outlive it
        for (const EffectValue& v : effect.values())
            if (v.name == "Animated")
                return v.checked;
        ADD_FAILURE() << "the effect has no Animated value";
        return false;
    };
    ASSERT_TRUE(animated->checkBox->isChecked());
    ASSERT_TRUE(held());

    // Aimed near the left end, where the box is, and not at the middle of the row.
    QTest::mouseClick(animated->checkBox, Qt::LeftButton, {}, QPoint(6, animated->checkBox->height() / 2));
    EXPECT_FALSE(held()) << "the click unticks Animated";
    EXPECT_FALSE(animated->checkBox->isChecked());
    // Kept from right after the click: the same step moves between the undo and the redo side
    // below and must keep this caption.
    const QString caption = undo()->getUndoString();
    ASSERT_FALSE(caption.isEmpty());
    // A disabled action has no tip of its own: Qt shows its text.
    const auto tip = [](const char* side, bool enabled, const QString& text) {
        // With a step to take back the tip reads "Undo" and the caption, as in "Undo Grain effect
        // change"; with none it is just "Undo".
        return enabled ? QString("%1 %2").arg(side, text) : QString(side);
    };
    EXPECT_EQ(studio->actionUndo->toolTip(), tip("Undo", true, caption));

    // The value expected after each shortcut. Undo brings back the tick from before the click,
    // redo takes it away again. The last undo leaves it ticked, which is what the page must show
    // when Low is clicked again.
    const struct Step {
        const char* name;
        Qt::KeyboardModifiers keys;
        bool animated;
    } steps[] = {{"undo", Qt::ControlModifier, true},
                 {"redo", Qt::ControlModifier | Qt::ShiftModifier, false},
                 {"undo again", Qt::ControlModifier, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Typed into the studio window and not called on the undo manager, so the shortcut's way
        // to the step is tested too.
        apptest::typeShortcut(studio.get(), Qt::Key_Z, step.keys);
        EXPECT_EQ(held(), step.animated);
        EXPECT_EQ(animated->checkBox->isChecked(), step.animated) << "the box shows the value at once";
        EXPECT_EQ(studio->actionUndo->isEnabled(), undo()->canUndo());
        EXPECT_EQ(studio->actionRedo->isEnabled(), undo()->canRedo());
        EXPECT_EQ(studio->actionUndo->toolTip(), tip("Undo", undo()->canUndo(), undo()->getUndoString()));
        EXPECT_EQ(studio->actionRedo->toolTip(), tip("Redo", undo()->canRedo(), undo()->getRedoString()));
        // After an undo the click's step waits on the redo side, after a redo it is back on the
        // undo side.
        EXPECT_EQ(step.animated ? undo()->getRedoString() : undo()->getUndoString(), caption) << "the click's step";
    }

    // High, then Low again: the page shows what the effect holds.
    ASSERT_TRUE(clickOn(high, QPointF(520, 300)));
    ASSERT_TRUE(clickOn(low, QPointF(320, 250)));
    editor = editorOf(grain);
    ASSERT_NE(editor, nullptr);
    animated = qobject_cast<BoolValue*>(editor->row("Animated"));
    ASSERT_NE(animated, nullptr);
    EXPECT_TRUE(held());
    EXPECT_TRUE(animated->checkBox->isChecked());
}

// The effect's eye and a number typed into its box, as the operator works them on the Effect
// page: a value typed and committed with Return is one step (35 typed over 20 undoes to 20, never
// to its first digit 3), the eye is one step of its own, and Ctrl+Z and Ctrl+Shift+Z take them
// back in turn, the page and the canvas's grain following.
TEST_F(StudioEffects, TheEyeAndATypedValueAreOneStepEachAndTheCanvasFollowsTheirUndo)
{
    // Grain at 20, Animated off.
    openWith(grainOnLow(20, false));
    BaseEditor* low = object("Low");
    ASSERT_NE(low, nullptr);
    ASSERT_EQ(effectsOf(low).size(), 1);
    auto* grain = dynamic_cast<KStudio::EffectEditor*>(effectsOf(low).first());
    ASSERT_NE(grain, nullptr);
    showPanel();
    ASSERT_TRUE(clickOn(low, QPointF(320, 250)));
    CollapsibleWidget* editor = editorOf(grain);
    ASSERT_NE(editor, nullptr);
    auto* number = qobject_cast<DoublValue*>(editor->row("NoiseValue"));
    ASSERT_NE(number, nullptr);
    SpinBox* box = number->spinBox;
    QToolButton* eye = editor->form().enabledBtn;
    // The page is laid out after the click, and the mouse can work only what is visible.
    ASSERT_TRUE(apptest::waitUntil([&] { return box->isVisible() && eye->isVisible(); }));
    ASSERT_EQ(box->value(), 20);

    // Low's left part, where High does not cover it.
    const QRect lowOnly(view()->mapFromScene(QPointF(305, 205)), view()->mapFromScene(QPointF(345, 295)));
    double seen = 0;
    // Takes new pictures until the grain matches or the wait runs out, as the canvas is redrawn
    // some time after a change. Shares between 0.01 and 0.25 satisfy neither state, so a
    // half-drawn picture is not taken for an answer. seen keeps the last share for the failure
    // message.
    const auto grainShows = [&](bool on) {
        return apptest::waitUntil([&] {
            seen = grainIn(shot(), lowOnly);
            return on ? seen > 0.25 : seen < 0.01;
        });
    };
    ASSERT_TRUE(grainShows(true)) << "grain on Low: " << seen;

    // A click on the box opens it for typing; the digits replace its value; Return commits them.
    const auto type = [&](const QString& digits) {
        // The number must be selected after the click, or the digits would be added to the old
        // value: 35 typed into 20 could give 2035. A failed ASSERT leaves just this lambda, so
        // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        ASSERT_FALSE(edit->isReadOnly()) << "the click opens the box for typing";
        ASSERT_EQ(edit->selectedText(), edit->text()) << "with its number selected";
        QTest::keyClicks(box, digits);
        QTest::keyClick(box, Qt::Key_Return);
    };
    // Sends Z with the modifiers to the studio window, although the number box was the last widget
    // typed in: the shortcut must reach the studio's history, not the text in the box.
    const auto key = [&](Qt::KeyboardModifiers modifiers) { apptest::typeShortcut(studio.get(), Qt::Key_Z, modifiers); };
    const Qt::KeyboardModifiers undoKeys = Qt::ControlModifier;
    const Qt::KeyboardModifiers redoKeys = Qt::ControlModifier | Qt::ShiftModifier;

    undo()->clear();
    ASSERT_NO_FATAL_FAILURE(type("35"));
    EXPECT_EQ(valueOf(grain, "NoiseValue").value, 35);
    // position() goes down on an undo, so 1 here and 0 after Ctrl+Z show one step for both digits.
    // A step per digit would leave it at 1, with the value at 3.
    EXPECT_EQ(undo()->position(), 1) << "the typed value is one step";
    EXPECT_EQ(undo()->getUndoString(), "Grain effect change");
    key(undoKeys);
    EXPECT_EQ(undo()->position(), 0);
    EXPECT_EQ(valueOf(grain, "NoiseValue").value, 20) << "back to the value before the typing";
    EXPECT_EQ(box->value(), 20);

    // 7 typed, then the eye: the grain goes, as a step of its own.
    ASSERT_NO_FATAL_FAILURE(type("7"));
    // Typed after the undo, so it starts from 20 and takes the place of the undone 35 in the
    // history.
    EXPECT_EQ(valueOf(grain, "NoiseValue").value, 7);
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_FALSE(grain->isVisible());
    // The 7 is the first step and the eye the second; hiding the effect does not merge with the
    // value typed just before.
    EXPECT_EQ(undo()->position(), 2);
    EXPECT_EQ(undo()->getUndoString(), "Grain effect visible");
    EXPECT_TRUE(grainShows(false)) << "the hidden effect draws no grain: " << seen;

    // Starts hidden at 7 with two steps done. Undoing the eye shows the effect and leaves the 7,
    // undoing the 7 gives 20; the redos go the same way back and end hidden at 7. Each step
    // changes one of the two columns and leaves the other alone.
    const struct Step {
        const char* name;
        Qt::KeyboardModifiers keys;
        bool visible;
        int value;
    } steps[] = {{"undo the eye", undoKeys, true, 7},
                 {"undo the 7", undoKeys, true, 20},
                 {"redo the 7", redoKeys, true, 7},
                 {"redo the eye", redoKeys, false, 7}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        key(step.keys);
        EXPECT_EQ(grain->isVisible(), step.visible);
        EXPECT_EQ(eye->isChecked(), step.visible) << "the eye shows the effect's visibility";
        EXPECT_EQ(valueOf(grain, "NoiseValue").value, step.value);
        EXPECT_EQ(box->value(), step.value);
        // The grain must pass the same 0.25 at 7 as at 20: the picture tells shown from hidden,
        // while the number itself is checked in the effect and in the box.
        EXPECT_TRUE(grainShows(step.visible)) << seen;
    }
}
