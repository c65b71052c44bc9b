// The Property group's page in the studio's property panel: it shows the one item page of a
// group, gives the studio its text font from the text page, resets polygons and stars as one
// "Reset Object" step, keeps the web-page and chat keyframe buttons out of sight, and carries a
// star's new corner count from the panel to the saved document (Ctrl+S, read back with
// kstudio-tool).
#include "app/studio/KinetStudio.h"
#include "app/studio/itempages/FontProperty.h"
#include "app/studio/itempages/ShapePages.h"
#include "app/studio/itempages/WebPages.h"
#include "app/studio/propertypages/PropertyUi.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "app/tests/PropertyPanelFixture.h"
#include "libkinetstudio/editors/ParametricShapeEditors.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QJsonObject>
#include <QToolButton>

using namespace KStudio;

namespace {

// The tests reach the item pages through the panel's property page, either by calling
// visibleCheck() with a group or by selecting objects of the document and letting the panel
// follow. Edits are then checked on the polygon objects, in the undo history or, after Ctrl+S, in
// the saved file. The star and the hexagon are both PolygonShape objects, told apart by
// "starShape".
class PropertyGroupPage : public PanelStudio {
protected:
    // The hexagon's tip roundness of 9 is there for the reset test, which checks that a reset
    // takes it away and an undo brings it back.
    QString documentScript() const override
    {
        return "new\n"
               "create PolygonShape - Star {\"displayType\":true,\"size\":[-50,-50,100,100],\"position\":[300,300],"
               "\"starShape\":true,\"polygonPreset\":{\"cornerCount\":5,\"rotation\":0,\"baseRadius\":25,"
               "\"tipRadius\":50,\"baseRoundness\":0,\"tipRoundness\":0}}\n"
               "create PolygonShape - Hexagon {\"displayType\":true,\"size\":[-50,-50,100,100],\"position\":[600,300],"
               "\"polygonPreset\":{\"cornerCount\":6,\"rotation\":1,\"baseRadius\":25,\"tipRadius\":80,"
               "\"baseRoundness\":0,\"tipRoundness\":9}}\n";
    }
    PropertyUi* host() { return panel->propertyPage(); }
    QStringList shownPages()
    {
        QStringList shown;
        // isHidden() tells whether the page itself was hidden, independent of whether the panel
        // around it is on screen at the moment.
        for (int group = 0; group < GroupCount; ++group)
            if (!host()->itemPage(PropertyGroup(group))->isHidden())
                shown << host()->itemPage(PropertyGroup(group))->objectName();
        return shown;
    }
};

} // namespace

TEST_F(PropertyGroupPage, OneGroupShowsItsPageAloneAndOthersNone)
{
    // The clock follows the star to show that the earlier page goes away. GroupCount and -1 lie
    // just outside the valid groups, which run from 0 to GroupCount - 1, and must leave no page
    // shown.
    struct Case {
        int group;
        QStringList shown;
    } cases[] = {{GroupStar, {"starGroup"}}, {GroupClock, {"clockGroup"}}, {GroupCount, {}}, {-1, {}}};
    for (const Case& c : cases) {
        host()->visibleCheck(PropertyGroup(c.group));
        EXPECT_EQ(shownPages(), c.shown) << c.group;
    }
}

TEST_F(PropertyGroupPage, TheStudioTextFontIsTheTextPages)
{
    FontProperty* text = host()->fontGroup;
    text->fontFamily->setCurrentFont(QFont("Liberation Serif"));
    text->fontSize->setValue(24.0, false);
    text->buttonBold->setChecked(false);
    // These are Qt 5 font weights: 50 is normal and 75 is bold.
    EXPECT_EQ(host()->font().weight(), 50);
    EXPECT_EQ(host()->font().pointSize(), 24);
    EXPECT_EQ(host()->font().family(), "Liberation Serif");
    text->buttonBold->setChecked(true);
    EXPECT_EQ(host()->font().weight(), 75);
    EXPECT_EQ(studio->defaultFont().weight(), 75);
}

TEST_F(PropertyGroupPage, StarAndPolygonResetsAreOneResetStepOverTheSelection)
{
    auto* star = object<PolygonShapeEditor>("Star");
    auto* hexagon = object<PolygonShapeEditor>("Hexagon");
    // Both buttons get the same mixed selection, so the star page's reset has to change the
    // hexagon as well.
    for (QToolButton* reset : {host()->starGroup->starReset, host()->polygonGroup->polygonReset}) {
        select({star, hexagon});
        EXPECT_EQ(reset->toolTip(), "Reset");
        const int steps = UndoManager::instance()->position();
        reset->click();
        EXPECT_EQ(UndoManager::instance()->position(), steps + 1);
        EXPECT_EQ(UndoManager::instance()->getUndoString(), "Reset Object");
        EXPECT_NE(hexagon->preset().tipRoundness, 9) << "the hexagon's parameters went back";
        // Besides checking the undo, this gives the hexagon its 9 back, which the second button's
        // round needs to start from.
        UndoManager::instance()->undo();
        EXPECT_EQ(hexagon->preset().tipRoundness, 9);
    }
}

TEST_F(PropertyGroupPage, WebPageAndChatKeyframeButtonsStayOutOfSight)
{
    // The document holds no web page or chat, so the pages are brought up by group number instead
    // of by a selection.
    for (int group : {GroupWebBrowser, GroupChat}) {
        host()->visibleCheck(PropertyGroup(group));
        for (KeyframeButton* key : host()->itemPage(PropertyGroup(group))->findChildren<KeyframeButton*>())
            EXPECT_FALSE(key->isVisible()) << key->objectName().toStdString();
    }
    // The counter-check: a star's keyframe button does show, so the buttons above are not hidden
    // merely because the whole panel is.
    select({object("Star")});
    EXPECT_TRUE(host()->starGroup->starKey->isVisible());
    EXPECT_EQ(host()->starGroup->starKey->keyframeType(), 316);
}

TEST_F(PropertyGroupPage, SevenPointsTypedForAStarAreSaved)
{
    select({object("Star")});
    // The typing below goes to the star page, so the test stops here if the selection has not
    // brought that group up.
    ASSERT_EQ(host()->currentGroup(), GroupStar);
    EXPECT_EQ(host()->starGroup->starPoints->value(), 5);
    type(host()->starGroup->starPoints, 7);
    // Checking the live object first separates a value that never left the panel from one lost
    // while saving.
    ASSERT_EQ(object<PolygonShapeEditor>("Star")->preset().cornerCount, 7);
    QApplication::setActiveWindow(studio.get());
    // The key goes to the number box itself, so saving has to work while the operator is still in
    // that field.
    QTest::keyClick(host()->starGroup->starPoints, Qt::Key_S, Qt::ControlModifier);
    // The value is read from the saved file, not from the open document.
    const QJsonObject preset =
        studiotest::savedValue(path, "@Star", "polygonPreset", "1920x1080").toObject();
    EXPECT_EQ(preset.value("cornerCount").toInt(), 7);
    // The tip radius is still the script's 50: a new corner count must leave the rest of the
    // preset alone.
    EXPECT_EQ(preset.value("tipRadius").toDouble(), 50);
}
