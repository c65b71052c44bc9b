// The studio's Effect page follows what the object carries and its undo steps, clicked and typed
// as the operator does in the standalone studio: the test runs on a display of its own.

#include "app/tests/StudioEffectsFixture.h"

using namespace effectstest;

// An effect an edit script put on a shape (it does not mark the object an effect, as the Effect
// page does) is on the Effect page once the shape is clicked; its "Animated" box, unticked with a
// click, follows Ctrl+Z and Ctrl+Shift+Z at once, as the effect's value does, and so it shows
// when the shape is clicked again.
TEST_F(StudioEffects, AScriptsEffectIsListedAndItsBoxFollowsUndoAndRedo)
{
    // Two boxes as the studio's tools draw them, Low partly under High.
    openWith("create RectangleShape - Low {\"displayType\": true, \"size\": [0, 0, 200, 100], \"position\": "
             "[300, 200], \"fill\": {\"type\": 1, \"color\": \"#ffff0000\"}}\n"
             "create RectangleShape - High {\"displayType\": true, \"size\": [0, 0, 200, 100], \"position\": "
             "[350, 220], \"fill\": {\"type\": 1, \"color\": \"#ff00ff00\"}}\n"
             "create Effect @Low Grain {\"effect\": {\"categoryName\": \"Noise\", \"effectName\": \"Noise\", "
             "\"values\": [{\"kind\": 1, \"name\": \"NoiseValue\", \"minimum\": 0, \"maximum\": 100, \"value\": 60}, "
             "{\"kind\": 2, \"name\": \"Color\", \"flag\": true}, {\"kind\": 2, \"name\": \"Animated\", \"flag\": true}]}}\n");
    BaseEditor* low = object("Low");
    BaseEditor* high = object("High");
    ASSERT_TRUE(low && high);
    ASSERT_EQ(effectsOf(low).size(), 1);
    auto* grain = dynamic_cast<KStudio::EffectEditor*>(effectsOf(low).first());
    ASSERT_NE(grain, nullptr);
    showPanel();

    GraphicsView* canvas = studio->graphicsView();
    const auto clickOn = [&](BaseEditor* shape, const QPointF& inside) {
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, canvas->mapFromScene(inside));
        return apptest::waitUntil([&] { return panel->effectStackView()->presented() == shape; });
    };
    // Low's left part, where High does not cover it.
    ASSERT_TRUE(clickOn(low, QPointF(320, 250))) << "the click presents Low on the Effect page";
    CollapsibleWidget* editor = editorOf(grain);
    ASSERT_NE(editor, nullptr) << "the script's effect is on the page";
    EXPECT_EQ(panel->effectStackView()->collapsibleWidgets().size(), 1);
    auto* animated = qobject_cast<BoolValue*>(editor->row("Animated"));
    ASSERT_NE(animated, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return animated->checkBox->isVisible(); }));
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

    QTest::mouseClick(animated->checkBox, Qt::LeftButton, {}, QPoint(6, animated->checkBox->height() / 2));
    EXPECT_FALSE(held()) << "the click unticks Animated";
    EXPECT_FALSE(animated->checkBox->isChecked());

    const struct Step {
        const char* name;
        Qt::KeyboardModifiers keys;
        bool animated;
    } steps[] = {{"undo", Qt::ControlModifier, true},
                 {"redo", Qt::ControlModifier | Qt::ShiftModifier, false},
                 {"undo again", Qt::ControlModifier, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        apptest::typeShortcut(studio.get(), Qt::Key_Z, step.keys);
        EXPECT_EQ(held(), step.animated);
        EXPECT_EQ(animated->checkBox->isChecked(), step.animated) << "the box shows the value at once";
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
