// The studio's property panel in the standalone studio window on a saved document of shapes, a
// text, sources and a group: which groups each selection shows, how property changes reload
// the pages, the keyframe buttons, and the foldable groups the pages sit in.
#include "app/inputs/SceneFiles.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/properties/pages/BackgroundUi.h"
#include "app/studio/properties/pages/CropUi.h"
#include "app/studio/properties/pages/FillUi.h"
#include "app/studio/properties/pages/OtherPages.h"
#include "app/studio/propertypages/TransformUi.h"
#include "app/studio/properties/taskpanel/ActionGroup.h"
#include "app/studio/properties/taskpanel/ActionLabel.h"
#include "app/studio/properties/taskpanel/ActionPanel.h"
#include "app/studio/properties/taskpanel/ActionPanelScheme.h"
#include "app/studio/properties/taskpanel/TaskGroup.h"
#include "app/studio/properties/taskpanel/TaskHeader2.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioTestSupport.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using apptest::TempHome;
using apptest::waitUntil;
using namespace KStudio;

namespace {

// The document every test opens: each object kind the panel tells apart, by alias.
const char* const kDocumentScript =
    "new\n"
    "create RectangleShape - Box {\"displayType\":true,\"size\":[-20,-10,40,20],\"position\":[60,60],\"parametricShape\":true}\n"
    "create EllipseShape - Disc {\"displayType\":true,\"size\":[-20,-10,40,20],\"position\":[160,60],\"parametricShape\":false}\n"
    "create Text - Title {\"displayType\":true}\n"
    "create Clip - Tone {\"displayType\":true,\"mediaPreset\":{\"mediaInfo\":{\"kind\":256}}}\n"
    "create Chat - Talk {\"displayType\":true}\n"
    "create VideoCapture - Cam {\"displayType\":true}\n"
    "create Image - Pic {\"displayType\":true}\n"
    "create Group - Folder {\"displayType\":true}\n";

// Each test runs against its own studio window and its own saved project in a temporary home. The
// panel and scene pointers are borrowed from the studio and are valid only while it lives. A fatal
// failure in the set-up makes the test body be skipped, so the tests use both pointers without
// checking them.
class PropertyPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the studio exists, so its audio starts on SDL's dummy driver and the tests
        // need no sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The instance is static and would outlast one test in the same process, so it is cleared
        // before the next studio is built.
        SceneFiles::setInstance(nullptr);
        const QString path = home.path() + "/panel.ksprj";
        // The project is written by a separate tool run and then loaded from disk, so the tests
        // see objects as they come out of a saved file. A script error shows up as a nonzero exit
        // code, with the tool's error output in the failure message.
        const studiotest::ToolResult made = studiotest::runTool(QString(kDocumentScript) + "save " + path + "\n");
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        studio = std::make_unique<KinetStudio>(nullptr);
        // GUI, engine and project are brought up in this order, and the set-up stops at the first
        // step that fails.
        ASSERT_TRUE(studio->initializeGui());
        ASSERT_TRUE(studio->initializeEngine(ProjectPreset(), nullptr));
        ASSERT_TRUE(studio->initializeProject(path));
        studio->show();
        // Later checks on visibility, focus and mouse clicks need a window that is really on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
        panel = studio->propertyView();
        scene = studio->sceneManager()->currentScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(panel, nullptr);
    }
    // The window goes while the temporary home still exists; the home is a member and is removed
    // only with the fixture.
    void TearDown() override { studio.reset(); }

    // Finds an object by its alias in the script. The function returns a value, so it can only use
    // EXPECT: an unknown alias records a failure and yields null, as does a layer that is no
    // BaseEditor.
    BaseEditor* object(const char* alias)
    {
        BaseLayer* layer = scene->findChildAlias(QString::fromLatin1(alias));
        EXPECT_NE(layer, nullptr) << alias;
        return dynamic_cast<BaseEditor*>(layer);
    }
    // Selects the objects as the canvas does: the window hands the selection to the panel.
    void select(const QList<BaseEditor*>& objects)
    {
        // Cleared first, so that the new selection replaces the previous one and does not depend
        // on it.
        MultiSelEditor* selection = scene->getSelection();
        selection->clearSelection();
        selection->setSelection(objects);
    }
    QStringList shownGroups()
    {
        // Collects the titles in the fixed order of the lists below, so the joined text can be
        // compared whatever order the panel holds its groups in.
        QStringList shown;
        // Page 0 of the stack holds the groups for selected objects, the other page those for the
        // scene. Only the titles of the current page are looked up.
        const bool objects = panel->stackedWidget()->currentIndex() == 0;
        const QStringList titles = objects ? QStringList{"Transform", "Property", "Fill", "Stroke", "Blending", "Mask",
                                                         "Crop", "Layer Effect"}
                                           : QStringList{"Kinet", "Transition", "Safe Area", "Background"};
        // A title without a group is skipped like a hidden one. isHidden() is asked instead of
        // isVisible(), because a group inside a tab that is not in front is invisible without
        // having been hidden itself.
        for (const QString& title : titles)
            if (ActionGroup* group = panel->group(title); group && !group->isHidden())
                shown << title;
        return shown;
    }
    // Changes one property through the value map, with the type taken from the property's own
    // definition. The ASSERT leaves only this helper: after an unknown id the calling test goes on
    // with the value unchanged.
    static void setValue(BaseEditor* editor, const QString& id, const QVariant& value)
    {
        PropertyBase* property = editor->getProperty(id);
        ASSERT_NE(property, nullptr) << id.toStdString();
        QMap<QString, PropertyValue> map;
        map.insert(id, PropertyValue{property->definition->type, value, QString()});
        editor->getProperties()->setValueMap(map);
    }

    TempHome home;
    std::unique_ptr<KinetStudio> studio;
    PropertyView* panel = nullptr;
    SceneEditor* scene = nullptr;
};

} // namespace

// Walks through the object kinds in one window, then deselects everything. Groups are compared as
// one joined string, so a missing group, an extra one and a changed order all fail.
TEST_F(PropertyPanel, TheGroupsShownFollowTheKindOfTheSelection)
{
    const QStringList all{"Transform", "Property", "Fill", "Stroke", "Blending", "Mask", "Crop", "Layer Effect"};
    struct Case {
        const char* what;
        QList<const char*> aliases;
        QStringList groups;
        int itemPage; // the property page's item page; -1: not checked
    };
    // The last row shows how a mixed selection is settled: the rectangle alone has an item page
    // and a crop group, but together with the image both disappear, while fill, stroke and mask
    // stay.
    const Case cases[] = {
        {"a parametric rectangle: every group, the rectangle page", {"Box"}, all, GroupRectangle},
        {"a free ellipse: every group, the geometry page", {"Disc"}, all, GroupGeometry},
        {"a text: every group, the text page", {"Title"}, all, GroupText},
        {"a chat: every group", {"Talk"}, all, GroupChat},
        {"a group: no item, mask, crop, fill or stroke", {"Folder"}, {"Transform", "Blending", "Layer Effect"}, -1},
        {"a sound clip: its item page alone", {"Tone"}, {"Property"}, GroupClip},
        {"a camera: no fill or stroke", {"Cam"}, {"Transform", "Property", "Blending", "Mask", "Crop", "Layer Effect"},
         GroupVideoCapture},
        {"a shape and an image: fill, stroke and mask from the shape, no item page or crop",
         {"Box", "Pic"},
         {"Transform", "Fill", "Stroke", "Blending", "Mask", "Layer Effect"},
         -1},
    };
    // The cases share one panel, so they also check that groups come back. The sound clip leaves
    // only "Property" shown, and the camera after it must bring five other groups back.
    for (const Case& c : cases) {
        QList<BaseEditor*> objects;
        for (const char* alias : c.aliases)
            objects << object(alias);
        select(objects);
        EXPECT_EQ(panel->stackedWidget()->currentIndex(), 0) << c.what;
        EXPECT_EQ(shownGroups().join(",").toStdString(), c.groups.join(",").toStdString()) << c.what;
        if (c.itemPage >= 0) {
            EXPECT_EQ(panel->propertyPage()->currentGroup(), c.itemPage) << c.what;
        }
        // The panel must hold the whole selection, not just its last object: two entries for the
        // shape with the image.
        EXPECT_EQ(panel->lastObjects().size(), c.aliases.size()) << c.what;
    }
    // Size fields are fixed for a text and a group only.
    QWidget* width = panel->transformPage()->findChild<QWidget*>("transformWidth");
    // The text comes first and the rectangle second, so the field is seen going disabled and then
    // enabled again.
    select({object("Title")});
    EXPECT_FALSE(width->isEnabled());
    select({object("Box")});
    EXPECT_TRUE(width->isEnabled());

    // Nothing selected: the scene's camera, transition, safe area and background, the background loaded
    // before the camera.
    QStringList order;
    BaseEditor* background = nullptr;
    // Both signals append to one list, which is what makes their order testable. The object passed
    // along is kept to be compared with the scene below.
    QObject::connect(panel, &PropertyView::updateBackground, [&](BaseEditor* editor) {
        order << "background";
        background = editor;
    });
    QObject::connect(panel, &PropertyView::updateCamera, [&] { order << "camera"; });
    scene->getSelection()->clearSelection();
    // Presents "no object" explicitly, so the scene page is filled before the checks that follow.
    studio->presentPropertiesView(nullptr);
    EXPECT_EQ(panel->lastObject(), nullptr);
    EXPECT_EQ(panel->stackedWidget()->currentIndex(), 1);
    EXPECT_EQ(shownGroups().join(",").toStdString(), "Kinet,Transition,Safe Area,Background");
    // Only the first two entries are compared; further reloads after them do not matter here.
    EXPECT_EQ(order.mid(0, 2).join(",").toStdString(), "background,camera");
    // For the background page the scene itself is the edited object.
    EXPECT_EQ(background, scene);
}

// Follows a property change from the object to the page signals the panel emits. The box stays
// selected throughout, and every change goes through setValue().
TEST_F(PropertyPanel, PropertyChangesReloadThePagesByTheirGroupLabel)
{
    BaseEditor* box = object("Box");
    select({box});
    ASSERT_EQ(panel->lastObject(), box);
    QStringList emitted;
    // Connects one page signal to the shared list. The signals have the same signature, so a
    // generic lambda can take any of them, and the list keeps the order of emission.
    const auto track = [&](auto signal, const char* name) {
        QObject::connect(panel, signal, [&emitted, name](BaseEditor*) { emitted << name; });
    };
    // Seven signals are watched although the cases expect only some of them. An exact match with
    // the list therefore also proves that the other pages stay silent.
    track(&PropertyView::updateTransform, "transform");
    track(&PropertyView::updateFill, "fill");
    track(&PropertyView::updateStroke, "stroke");
    track(&PropertyView::updateCrop, "crop");
    track(&PropertyView::updateBlending, "blending");
    track(&PropertyView::updateShape, "shape");
    track(&PropertyView::updateGeometry, "geometry");

    struct Case {
        const char* what;
        const char* id;
        QVariant value;
        QStringList expected;
    };
    FillStyle red(1, QColor(255, 0, 0));
    // The crop row is the one with two reloads, and its order counts: "crop,transform" passes,
    // "transform,crop" does not.
    const Case cases[] = {
        {"a new position reloads the transform page", "position", QPointF(80, 70), {"transform"}},
        {"a fill reloads the fill page", "fill", QVariant::fromValue(red), {"fill"}},
        {"a crop reloads crop, then transform", "crop", QRectF(1, 2, 3, 4), {"crop", "transform"}},
        {"an opacity reloads blending", "opacity", 0.5, {"blending"}},
    };
    for (const Case& c : cases) {
        // The changes pile up on the same box, so the list is emptied to hold only what this case
        // emits.
        emitted.clear();
        setValue(box, c.id, c.value);
        EXPECT_EQ(emitted.join(",").toStdString(), c.expected.join(",").toStdString()) << c.what;
    }

    // A page that writes sets the ignore flag: nothing reloads.
    emitted.clear();
    // The position moves from (80,70) to (90,70) under the flag. It is a real change of the kind
    // that reloaded the transform page above, so the silence comes from the flag and not from an
    // equal value.
    panel->setBlocakSignal(true);
    setValue(box, "position", QPointF(90, 70));
    // Lowered again at once, or the checks below would pass for the wrong reason or fail.
    panel->setBlocakSignal(false);
    EXPECT_TRUE(emitted.isEmpty());

    // "Color::Fill" on an object without the fill channel emits nothing, not even a later rule.
    box->setAnimationTypes(box->animationTypes() & ~AnimationTypes(AnimationFill));
    // Emptied after the channel is taken away, so that signals caused by that step are not
    // counted.
    emitted.clear();
    // Blue replaces the red set earlier, so the fill does change and would be reported if the
    // channel were there.
    setValue(box, "fill", QVariant::fromValue(FillStyle(1, QColor(0, 0, 255))));
    EXPECT_TRUE(emitted.isEmpty()) << emitted.join(",").toStdString();
    // Gives the channel back; the other bits of the animation types are left as they were.
    box->setAnimationTypes(box->animationTypes() | AnimationFill);

    // "parametricShape" swaps the item page without presenting the object again.
    ASSERT_EQ(panel->propertyPage()->currentGroup(), GroupRectangle);
    // The box was created parametric, so this is the switch from the rectangle page to the
    // geometry page. The current number and the hidden state of both pages are checked, since a
    // wrong page could stay visible beside the right one.
    setValue(box, "parametricShape", false);
    EXPECT_EQ(panel->propertyPage()->currentGroup(), GroupGeometry);
    EXPECT_FALSE(panel->propertyPage()->itemPage(GroupGeometry)->isHidden());
    EXPECT_TRUE(panel->propertyPage()->itemPage(GroupRectangle)->isHidden());
    setValue(box, "parametricShape", true);
    EXPECT_EQ(panel->propertyPage()->currentGroup(), GroupRectangle);
    // The swap in both directions must leave the presented object alone.
    EXPECT_EQ(panel->lastObject(), box);
}

// Adds a fill key to two shapes with one click, then reads the button's three indicators, jumps
// between keys and removes the key again. All of it turns on a single key at frame 20.
TEST_F(PropertyPanel, KeyframeButtonsAddKeysOnEverySelectedObjectAndShowWhereTheyLie)
{
    BaseEditor* box = object("Box");
    BaseEditor* disc = object("Disc");
    select({box, disc});
    ASSERT_EQ(panel->lastObjects().size(), 2);
    // A new key lands on the scene's current frame, so the frame is set before the click.
    scene->setCurrentSceneFrame(20);
    auto* fillKey = panel->fillPage()->findChild<KeyframeButton*>("fillKey");
    ASSERT_NE(fillKey, nullptr);
    EXPECT_EQ(fillKey->keyframeType(), KeyframeFill);
    // Without a position the click goes to the middle of the button, which is the diamond between
    // the two arrows.
    QTest::mouseClick(fillKey, Qt::LeftButton);
    for (BaseEditor* shape : {box, disc}) {
        // One click must give each shape exactly one key, not two on the first and none on the
        // second.
        const QList<BaseLayer*> keys = shape->keyframes(KeyframeFill, true);
        ASSERT_EQ(keys.size(), 1);
        EXPECT_EQ(static_cast<BaseKeyframeEditor*>(keys.first())->keyframe(), 20);
    }

    // The indicators of one object: the key at 20 is before frame 40, at 20, after frame 5.
    select({box});
    struct Case {
        int frame;
        bool previous, current, next;
    };
    // With the only key at 20, frame 40 has it behind, frame 20 is on it and frame 5 has it ahead,
    // so exactly one indicator is lit each time. The status is requested directly, so nothing has
    // to be waited for.
    for (const Case& c : {Case{40, true, false, false}, Case{20, false, true, false}, Case{5, false, false, true}}) {
        scene->setCurrentSceneFrame(c.frame);
        panel->keyframeStatus(box, KeyframeFill);
        EXPECT_EQ(fillKey->hasPrevious(), c.previous) << c.frame;
        EXPECT_EQ(fillKey->hasKeyframe(), c.current) << c.frame;
        EXPECT_EQ(fillKey->hasNext(), c.next) << c.frame;
    }
    // A null object clears the indicators. The last case left "next" lit, so there is something to
    // clear.
    panel->keyframeStatus(nullptr);
    EXPECT_FALSE(fillKey->hasPrevious() || fillKey->hasKeyframe() || fillKey->hasNext());

    // Jumps: back to the key; forward with no later key goes to frame 0.
    scene->setCurrentSceneFrame(40);
    // The page's signal is emitted by hand, which tests the panel's jump without depending on
    // where the arrows lie in the button.
    emit panel->fillPage()->previousKeyframe(KeyframeFill);
    EXPECT_EQ(scene->currentSceneFrame(), 20);
    scene->setCurrentSceneFrame(40);
    emit panel->fillPage()->nextKeyframe(KeyframeFill);
    EXPECT_EQ(scene->currentSceneFrame(), 0);
    scene->setCurrentSceneFrame(5);
    emit panel->fillPage()->nextKeyframe(KeyframeFill);
    EXPECT_EQ(scene->currentSceneFrame(), 20);

    // A click on the diamond at the key's frame removes it.
    scene->setCurrentSceneFrame(20);
    // The indicator is refreshed first, because the same click adds a key on a frame without one
    // and removes it on a frame that has one.
    panel->keyframeStatus(box);
    ASSERT_TRUE(fillKey->hasKeyframe());
    QTest::mouseClick(fillKey, Qt::LeftButton);
    EXPECT_TRUE(box->keyframes(KeyframeFill, true).isEmpty());
}

// Uses real clicks on the arrows, so the indicators must be current when a key is added or moved
// without any change of frame.
TEST_F(PropertyPanel, PositionArrowsWorkRightAfterAKeyIsAddedWithTheButtonOrMoved)
{
    BaseEditor* box = object("Box");
    select({box});
    // The clicks below go to positions inside the button, so its tab has to be in front and the
    // button visible.
    studio->form()->propertyTab->setCurrentWidget(panel);
    auto* positionKey = panel->findChild<KeyframeButton*>("positionKey");
    ASSERT_NE(positionKey, nullptr);
    ASSERT_TRUE(waitUntil([&] { return positionKey->isVisible(); }));
    // Points in the button's own coordinates: left arrow, diamond in the middle, right arrow.
    const QPoint previousArrow(10, 10), diamond(25, 10), nextArrow(40, 10);
    scene->setCurrentSceneFrame(10);
    QTest::mouseClick(positionKey, Qt::LeftButton, Qt::NoModifier, diamond);
    scene->setCurrentSceneFrame(40);
    QTest::mouseClick(positionKey, Qt::LeftButton, Qt::NoModifier, diamond);
    ASSERT_EQ(box->keyframes(KeyframePosition, true).size(), 2);
    // No frame change since the key at 40 was added: the arrow back to 10 works.
    ASSERT_TRUE(waitUntil([&] { return positionKey->hasKeyframe(); }));
    // The scene stands at 40 with keys at 10 and 40: one lies behind and none ahead.
    EXPECT_TRUE(positionKey->hasPrevious());
    EXPECT_FALSE(positionKey->hasNext());
    QTest::mouseClick(positionKey, Qt::LeftButton, Qt::NoModifier, previousArrow);
    EXPECT_EQ(scene->currentSceneFrame(), 10);

    // The key at 10 moved to 60, as a drag in the timeline moves it: at frame 10 only later
    // keys are left, and the arrow forward reaches the first of them.
    BaseKeyframeEditor* first = nullptr;
    // The key is found by its frame, so the test does not rely on the order of the list.
    for (BaseLayer* layer : box->keyframes(KeyframePosition, true))
        if (auto* key = dynamic_cast<BaseKeyframeEditor*>(layer); key && key->keyframe() == 10)
            first = key;
    ASSERT_NE(first, nullptr);
    // Leaves keys at 40 and 60 while the scene still stands at 10. The button learns of the move
    // without a frame change, hence the wait.
    first->setKeyframe(60);
    ASSERT_TRUE(waitUntil([&] { return !positionKey->hasKeyframe(); })) << "the key has left frame 10";
    EXPECT_FALSE(positionKey->hasPrevious());
    EXPECT_TRUE(positionKey->hasNext());
    // Both remaining keys are ahead; the arrow must take the nearer one, 40 and not 60.
    QTest::mouseClick(positionKey, Qt::LeftButton, Qt::NoModifier, nextArrow);
    EXPECT_EQ(scene->currentSceneFrame(), 40);
}

// Playback is switched through the studio's play action, and the panel has to follow it both ways.
TEST_F(PropertyPanel, PlayingDisablesTheResetButtonsButTheSizeReset)
{
    select({object("Box")});
    QAction* play = studio->actionPlay;
    ASSERT_NE(play, nullptr);
    play->setChecked(true);
    EXPECT_TRUE(panel->isPlaying());
    // One reset button from each of several pages stands for its page.
    for (const char* name : {"fillReset", "rotateReset", "rectangleReset", "opacityReset", "cropReset"})
        EXPECT_FALSE(panel->findChild<QToolButton*>(name)->isEnabled()) << name;
    EXPECT_TRUE(panel->findChild<QToolButton*>("sizeReset")->isEnabled());
    play->setChecked(false);
    EXPECT_TRUE(panel->findChild<QToolButton*>("fillReset")->isEnabled());
}

// After the object is destroyed the local pointer dangles, so the test only compares the panel's
// own pointers with null and never uses the box again.
TEST_F(PropertyPanel, AnObjectDestroyedWhilePresentedIsForgotten)
{
    BaseEditor* box = object("Box");
    select({box});
    ASSERT_EQ(panel->lastObject(), box);
    studio->sceneManager()->destroyEditorObject(box, true);
    EXPECT_EQ(panel->lastObject(), nullptr);
    EXPECT_TRUE(panel->lastObjects().isEmpty());
    // The keyframe slots and the indicators have nothing to act on.
    emit panel->fillPage()->addKeyframe(KeyframeFill);
    // Nothing is expected by value here: the test passes if these calls return with no object
    // presented.
    emit panel->fillPage()->nextKeyframe(KeyframeFill);
    panel->keyframeStatus(panel->lastObject());
}

// Folds and unfolds a group by clicking its title, then moves the focus with the arrow keys. The
// group's height is the header plus whatever is left of the content.
TEST_F(PropertyPanel, AHeaderClickFoldsItsGroupAndAnotherUnfoldsIt)
{
    select({object("Box")});
    studio->form()->propertyTab->setCurrentWidget(panel);
    ActionGroup* fill = panel->group("Fill");
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(waitUntil([&] { return fill->content()->isVisible(); }));
    QTest::qWait(50); // the panel's layout settles after the selection
    // Read before the fold, as the reference for the height after unfolding.
    const int unfolded = fill->content()->height();
    QTest::mouseClick(fill->header()->titleLabel(), Qt::LeftButton);
    // The fold runs in timed steps, so the final heights are only valid once it has ended.
    ASSERT_TRUE(waitUntil([&] { return !fill->isFolding(); }));
    EXPECT_FALSE(fill->content()->isVisible());
    EXPECT_EQ(fill->height(), ActionPanelScheme::defaultScheme()->headerHeight);
    EXPECT_FALSE(fill->header()->isExpanded());
    QTest::mouseClick(fill->header()->titleLabel(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !fill->isFolding() && fill->content()->isVisible(); }));
    EXPECT_TRUE(fill->header()->isExpanded());
    EXPECT_EQ(fill->height(), ActionPanelScheme::defaultScheme()->headerHeight + unfolded);

    // Up and Down in a header move the focus as Shift+Tab and Tab do.
    ActionLabel* fillTitle = fill->header()->titleLabel();
    ActionLabel* strokeTitle = panel->group("Stroke")->header()->titleLabel();
    studio->activateWindow();
    // Without an active window the focus calls below would have no effect on the application's
    // focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(studio.get()));
    fillTitle->setFocus();
    ASSERT_TRUE(waitUntil([&] { return fillTitle->hasFocus(); }));
    QTest::keyClick(fill->header(), Qt::Key_Down);
    // Where Down lands is left open; only leaving the title counts. Up must then return to exactly
    // that title.
    EXPECT_NE(QApplication::focusWidget(), fillTitle);
    QTest::keyClick(fill->header(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), fillTitle);
    // From the last control of the fill page, Down reaches the stroke group's title.
    strokeTitle->setFocus();
    // Starts on the stroke title and accepts any widget inside the fill group as the target.
    QTest::keyClick(panel->group("Stroke")->header(), Qt::Key_Up);
    EXPECT_TRUE(fill->isAncestorOf(QApplication::focusWidget())) << "Up goes back into the fill group";
}

// Tests the panel widgets alone, without a studio: what a group accepts, the heights it passes
// through while folding, and groups and labels made without content.
TEST(TaskPanel, GroupsAddWhatTheyAreGivenAndFoldInTheSchemesSteps)
{
    ActionPanel panel;
    ActionGroup* group = panel.createGroup(QIcon(), "Steps", true);
    auto* page = new QLabel("page");
    EXPECT_FALSE(group->addWidget(nullptr, true, true));
    // The count before the call is the reference: addWidget() reports success below, yet the
    // layout must not grow.
    const int before = group->groupLayout()->count();
    EXPECT_TRUE(group->addWidget(page, false, true));
    EXPECT_EQ(group->groupLayout()->count(), before) << "nothing is added without the layout flag";
    // A height of 100 divides evenly by the four fold steps set later, 25 for each.
    page->setFixedHeight(100);
    EXPECT_TRUE(group->addWidget(page, true, false));
    EXPECT_EQ(group->addAction(nullptr), nullptr);
    // Takes up the spare room of the 600 pixel panel, so the group is not stretched beyond its
    // content.
    panel.addStretch();
    panel.resize(300, 600);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_EQ(group->content()->height(), 100);

    ActionPanelScheme steps;
    steps.foldSteps = 4;
    steps.foldStepDelay = 20;
    // A null scheme must be accepted; the fold below uses the one set after it.
    panel.setScheme(nullptr);
    panel.setScheme(&steps);
    QList<int> heights;
    QTimer probe;
    // The placeholder is shown in place of the content while folding. A height is noted only when
    // it differs from the last, so samples of 100, 100, 75 give 100, 75.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (group->placeholder()->isVisible() && (heights.isEmpty() || heights.last() != group->placeholder()->height()))
            heights << group->placeholder()->height();
    });
    // Much shorter than the step delay of 20, so that no step falls between two samples.
    probe.start(2);
    QTest::mouseClick(group->header()->titleLabel(), Qt::LeftButton);
    // If this click counted, the group would unfold again and the check for hidden content would
    // fail.
    QTest::mouseClick(group->header()->titleLabel(), Qt::LeftButton); // ignored while folding
    ASSERT_TRUE(waitUntil([&] { return !group->isFolding(); }));
    probe.stop();
    // Four steps from 100 down by 25 each; height 0 is not seen, as the placeholder is gone by
    // then.
    EXPECT_EQ(heights, (QList<int>{100, 75, 50, 25}));
    EXPECT_EQ(group->height(), steps.headerHeight);
    EXPECT_FALSE(group->content()->isVisible());

    // A group made with only a parent has no header to fold it with.
    ActionGroup* plain = panel.createGroup();
    EXPECT_FALSE(plain->hasHeader());
    EXPECT_FALSE(plain->isExpandable());
    // Asking such a group to fold must do nothing, so no fold is under way afterwards.
    plain->showHide();
    EXPECT_FALSE(plain->isFolding());

    // A label without text is as wide as one reading "XXXX".
    ActionLabel empty;
    ActionLabel four;
    four.setText("XXXX");
    // Compares the whole size, height included, so an empty label takes the same room in a layout.
    EXPECT_EQ(empty.sizeHint(), four.sizeHint());
}
