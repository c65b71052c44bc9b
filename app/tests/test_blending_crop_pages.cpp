// The blending and crop pages of the studio's property panel, worked with the mouse and keys in
// the standalone studio: the blend-mode list from the window's actions, opacities and crop
// amounts of one object or of a selection whose values differ ("--", the value added to each),
// the room a crop amount has, one named undo step per edit or drag; saves read back.
#include "app/studio/properties/pages/BlendingUi.h"
#include "app/studio/properties/pages/CropUi.h"
#include "app/tests/PropertyPanelFixture.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include "app/studio/properties/taskpanel/ActionGroup.h"

#include <QToolButton>

using namespace KStudio;

namespace {

class BlendingCropPages : public PanelStudio {
protected:
    QString documentScript() const override
    {
        return "new\n"
               "create RectangleShape - Faint {\"displayType\":true,\"size\":[-100,-50,200,100],\"position\":[60,60],"
               "\"opacity\":30,\"blendingMode\":8,\"crop\":[10,0,0,0]}\n"
               "create RectangleShape - Strong {\"displayType\":true,\"size\":[-50,-50,100,100],\"position\":[200,60],"
               "\"opacity\":70,\"blendingMode\":2,\"crop\":[30,0,0,0]}\n";
    }
    SpinBox* blendingField() { return panel->blendingPage()->findChild<SpinBox*>("opacity"); }
    SpinBox* cropField(const char* name) { return panel->cropPage()->findChild<SpinBox*>(name); }
};

} // namespace

TEST_F(BlendingCropPages, OneObjectShowsItsOpacityAndModeAndTheListMirrorsTheActions)
{
    auto* faint = object<NodeEditor>("Faint");
    faint->setOpacity(40);
    select({faint});
    auto* modes = panel->blendingPage()->findChild<ComboBox*>("blendmode");
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->count(), 31) << "26 modes and 5 separators";
    EXPECT_EQ(blendingField()->value(), 40);
    EXPECT_EQ(blendingField()->minimum(), 0);
    EXPECT_EQ(modes->currentText().toStdString(), "Screen");
    EXPECT_EQ(modes->currentData().toInt(), 8);

    // A mode picked with the keys: its value from the item, one "opacity change" step.
    UndoManager* undo = UndoManager::instance();
    modes->setFocus();
    QTest::keyClick(modes, Qt::Key_Down); // past no separator: Screen -> ColorDodge
    EXPECT_EQ(faint->blendingMode(), 9);
    EXPECT_EQ(undo->getUndoString(), faint->name() + "'s opacity change");
    EXPECT_EQ(saved("Faint", "blendingMode").toInt(), 9);
}

TEST_F(BlendingCropPages, DifferingOpacitiesAddTheDraggedValueWithinZeroToHundred)
{
    auto* faint = object<NodeEditor>("Faint");
    auto* strong = object<NodeEditor>("Strong");
    select({faint, strong});
    SpinBox* opacity = blendingField();
    ASSERT_TRUE(opacity->relative());
    EXPECT_EQ(opacity->minimum(), -100);
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    struct Case {
        QList<int> steps;
        int faint, strong;
    };
    // A drag of several steps is one undo step; each step adds its own movement.
    for (const Case& c : {Case{{5, 10, 5}, 50, 90}, Case{{-20, -30}, 0, 40}}) {
        drag(opacity, c.steps);
        EXPECT_EQ(faint->opacity(), c.faint);
        EXPECT_EQ(strong->opacity(), c.strong);
        EXPECT_TRUE(opacity->relative());
    }
    EXPECT_EQ(undo->position(), steps + 2);
    drag(opacity, {100});
    EXPECT_EQ(faint->opacity(), 100);
    EXPECT_EQ(strong->opacity(), 100);
    EXPECT_FALSE(opacity->relative()) << "equal now";
    EXPECT_EQ(opacity->value(), 100);
    EXPECT_EQ(saved("Strong", "opacity").toInt(), 100);

    // Modes 8 and 2 differ: "Normal" shows.
    EXPECT_EQ(panel->blendingPage()->findChild<ComboBox*>("blendmode")->currentIndex(), 0);
}

TEST_F(BlendingCropPages, ACropAmountHasTheRoomTheOppositeOneLeaves)
{
    auto* faint = object<NodeEditor>("Faint");
    // Sizes are kept relative to the canvas: set here in the studio's own units.
    faint->setNativeRect(QRectF(-100, -50, 200, 100));
    faint->setCrop(QRectF(0, 0, 50, 0));
    select({faint});
    EXPECT_EQ(cropField("cropLeft")->maximum(), 200);
    EXPECT_EQ(cropField("cropTop")->maximum(), 100);
    EXPECT_EQ(cropField("cropRight")->value(), 50);
    UndoManager* undo = UndoManager::instance();
    type(cropField("cropLeft"), 180);
    EXPECT_EQ(faint->crop(), QRectF(150, 0, 50, 0));
    EXPECT_EQ(cropField("cropLeft")->value(), 150);
    EXPECT_EQ(undo->getUndoString(), faint->name() + "'s crop change");
    const QJsonArray crop = saved("Faint", "crop").toArray();
    ASSERT_EQ(crop.size(), 4);
    EXPECT_EQ(crop.at(0).toDouble(), 150);

    QTest::mouseClick(panel->cropPage()->findChild<QToolButton*>("cropReset"), Qt::LeftButton);
    EXPECT_EQ(faint->crop(), QRectF());
    EXPECT_EQ(undo->getUndoString().toStdString(), "Reset Object");
}

TEST_F(BlendingCropPages, DifferingCropAmountsAddTheDraggedOffsetOnce)
{
    auto* faint = object<NodeEditor>("Faint");
    auto* strong = object<NodeEditor>("Strong");
    faint->setNativeRect(QRectF(-100, -50, 200, 100));
    strong->setNativeRect(QRectF(-50, -50, 100, 100));
    faint->setCrop(QRectF(10, 0, 0, 0));
    strong->setCrop(QRectF(30, 0, 0, 0));
    // The page handles a selection, though the panel shows the crop group for one object only.
    select({faint, strong});
    CropUi* page = panel->cropPage();
    page->updateCrop(panel->lastObject());
    panel->group("Crop")->show();
    SpinBox* left = page->findChild<SpinBox*>("cropLeft");
    ASSERT_TRUE(left->relative());
    drag(left, {5});
    EXPECT_EQ(faint->crop().x(), 15);
    EXPECT_EQ(strong->crop().x(), 35);
    drag(left, {-20});
    EXPECT_EQ(faint->crop().x(), 0);
    EXPECT_EQ(strong->crop().x(), 15);
}
