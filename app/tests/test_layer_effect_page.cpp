// The layer-effect page of the studio's property panel, worked with the mouse and keys in the
// standalone studio: a kind change drops the object's effect keys and shows its stored values of
// the new kind, a selection of differing values adds the dragged value within the field's range.
#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/pages/LayerEffectUi.h"
#include "app/tests/PropertyPanelFixture.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QAbstractSlider>
#include <QStackedWidget>
#include <QToolButton>

using namespace KStudio;

namespace {

// Works the page in the standalone studio on two rectangles, Near and Far, which the script
// creates anew for each test. A test sets effects on the objects directly, selects them so that
// the page shows them, and then acts only through the page's widgets, found by object name.
// Results are read from the objects, the widgets, the undo history and the saved document. One
// test walks the kind list on a single object; the other drags fields over a selection whose
// values differ.
class LayerEffectPage : public PanelStudio {
protected:
    QString documentScript() const override
    {
        return "new\n"
               "create RectangleShape - Near {\"displayType\":true,\"size\":[-20,-10,40,20],\"position\":[60,60]}\n"
               "create RectangleShape - Far {\"displayType\":true,\"size\":[-20,-10,40,20],\"position\":[200,60]}\n";
    }
    LayerEffectUi* page() { return panel->layerEffectPage(); }
    SpinBox* box(const char* name) { return page()->findChild<SpinBox*>(name); }
};

} // namespace

TEST_F(LayerEffectPage, AnotherKindDropsTheEffectKeysAndShowsTheStoredValuesOfThatKind)
{
    auto* near = object<NodeEditor>("Near");
    LayerEffect effect;
    // Each kind has fields of its own inside LayerEffect, so the inner glow's values can be stored
    // while the type is Drop Shadow. They are what the page has to show once Inner Glow is picked.
    effect.type = LayerEffect::DropShadow;
    effect.innerGlow.color = QColor(10, 200, 30);
    effect.innerGlow.opacity = 40;
    effect.innerGlow.blur = 22;
    near->setLayerEffect(effect);
    scene->setCurrentSceneFrame(12);
    near->addKeyframe(KeyframeLayerEffect, true);
    ASSERT_EQ(near->keyframes(KeyframeLayerEffect, true).size(), 1);
    select({near});
    auto* kind = page()->findChild<ComboBox*>("effectType");
    ASSERT_EQ(kind->currentIndex(), LayerEffect::DropShadow);

    UndoManager* undo = UndoManager::instance();
    // The position is taken after the setup edits, so the difference checked later comes from the
    // key presses alone.
    const int steps = undo->position();
    kind->setFocus();
    // The list is stepped rather than set: two kinds lie between Drop Shadow and Inner Glow, and
    // each one passed is applied and makes an undo step, hence steps + 3.
    QTest::keyClick(kind, Qt::Key_Down);
    QTest::keyClick(kind, Qt::Key_Down);
    QTest::keyClick(kind, Qt::Key_Down); // Drop Shadow -> Inner Glow
    ASSERT_EQ(near->layerEffect().type, LayerEffect::InnerGlow);
    EXPECT_TRUE(near->keyframes(KeyframeLayerEffect, true).isEmpty());
    EXPECT_EQ(undo->position(), steps + 3) << "each kind picked is an edit";
    EXPECT_EQ(undo->getUndoString(), near->name() + "'s effect change");
    EXPECT_EQ(page()->findChild<QStackedWidget*>("effectStack")->currentIndex(), LayerEffect::InnerGlow);
    EXPECT_EQ(page()->findChild<ColorButton*>("innerGlowColor")->color(), QColor(10, 200, 30));
    EXPECT_EQ(box("innerGlowOpacity")->value(), 40);
    EXPECT_EQ(box("innerGlowBlur")->value(), 22);
    EXPECT_EQ(page()->findChild<QAbstractSlider*>("innerGlowBlurSlider")->value(), 22);
    EXPECT_EQ(saved("Near", "layereffect").toObject().value("type").toInt(), LayerEffect::InnerGlow);

    // "None" hides the key button and disables reset.
    QTest::keyClick(kind, Qt::Key_Home);
    EXPECT_EQ(near->layerEffect().type, LayerEffect::None);
    EXPECT_TRUE(page()->findChild<QWidget*>("layerEffectKey")->isHidden());
    EXPECT_FALSE(page()->findChild<QToolButton*>("layerEffectReset")->isEnabled());
}

TEST_F(LayerEffectPage, DifferingValuesAddTheDraggedOffsetWithinTheFieldsRange)
{
    auto* near = object<NodeEditor>("Near");
    auto* far = object<NodeEditor>("Far");
    LayerEffect a;
    a.type = LayerEffect::DropShadow;
    a.dropShadow.distance = 10;
    a.dropShadow.blur = 1;
    a.dropShadow.angle = -90;
    // The copy makes the two effects differ only in the three fields set below; the kind has to be
    // the same for both.
    LayerEffect b = a;
    b.dropShadow.distance = 40;
    b.dropShadow.blur = 3;
    b.dropShadow.angle = 45;
    near->setLayerEffect(a);
    far->setLayerEffect(b);
    select({near, far});
    SpinBox* distance = box("dropShadowDistance");
    ASSERT_TRUE(distance->relative());
    struct Case {
        const char* field;
        int offset;
        double near, far;
    };
    // The cases run in order on the same objects, each starting where the last one left them.
    // Distances 10 and 40 become 15 and 45 with +5; then -50 would give -35 and -5, and each is
    // held at 0 by itself.
    const Case cases[] = {
        {"dropShadowDistance", 5, 15, 45},
        {"dropShadowDistance", -50, 0, 0},
        {"dropShadowAngle", 10, -80, 55},
        {"dropShadowBlur", -5, 1, 1}, // a blur never goes below 1
    };
    auto field = [](const LayerEffect& e, const char* name) {
        const QString n = QString::fromLatin1(name);
        return n.endsWith("Distance") ? e.dropShadow.distance : n.endsWith("Angle") ? e.dropShadow.angle : e.dropShadow.blur;
    };
    for (const Case& c : cases) {
        drag(box(c.field), {c.offset});
        EXPECT_EQ(field(near->layerEffect(), c.field), c.near) << c.field << " " << c.offset;
        EXPECT_EQ(field(far->layerEffect(), c.field), c.far) << c.field << " " << c.offset;
    }
    // A field is relative only while the selected objects differ. The -50 drag made both distances
    // 0, so the field shows that value itself again.
    EXPECT_FALSE(distance->relative()) << "both 0 now";
    EXPECT_EQ(distance->value(), 0);
    EXPECT_EQ(box("dropShadowBlur")->minimum(), 1) << "equal blurs keep the minimum of 1";
}
