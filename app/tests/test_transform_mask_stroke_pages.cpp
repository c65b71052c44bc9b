// The transform, mask and stroke pages of the studio's property panel, worked with the mouse and
// keys in the standalone studio: shown positions, locks (also with the other side at 0), the
// scale kept off 0, differing values of a selection shown as "--" and added, clamped feathers,
// the stroke's alpha in percent, its stored default across canvas sizes, a type change dropping
// the stroke keys, a text's selected characters, and a picture stroke kept through edits.
#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/propertypages/MaskUi.h"
#include "app/studio/propertypages/StrokeUi.h"
#include "app/studio/propertypages/TransformUi.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "app/tests/PropertyPanelFixture.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/tools/text/TextTool.h"
#include "libkinetstudio/tools/text/TextToolSelection.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/CanvasSize.h"
#include "libkinetstudio/values/Text.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"

#include <QDataStream>
#include <QRadioButton>
#include <QSettings>
#include <QToolButton>

#include <cmath>

using namespace KStudio;

namespace {

// Fixture for the tests below: each one works on the objects that documentScript() puts in the
// scene, finds the pages' controls by objectName, and compares what a page shows with what the
// object holds.
class GroupPages : public PanelStudio {
protected:
    QString documentScript() const override
    {
        // The names Box, Other and Caption are the keys the tests look objects up by, so they must
        // change together. Two rectangles are needed for the selections with differing values.
        return "new\n"
               "create RectangleShape - Box {\"displayType\":true,\"size\":[-20,-10,40,20],\"position\":[60,60]}\n"
               "create RectangleShape - Other {\"displayType\":true,\"size\":[-20,-10,40,20],\"position\":[160,60]}\n"
               "create Text - Caption {\"displayType\":true,\"position\":[60,140]}\n";
    }
    // The name must match the objectName set in the page; findChild gives null for a name it does
    // not find.
    SpinBox* transform(const char* name) { return panel->transformPage()->findChild<SpinBox*>(name); }
    SpinBox* mask(const char* name) { return panel->maskPage()->findChild<SpinBox*>(name); }
    SpinBox* stroke(const char* name) { return panel->strokePage()->findChild<SpinBox*>(name); }
    ShapeEditor* box() { return object("Box"); }
    ShapeEditor* other() { return object("Other"); }
    // All four parts are tested, since a ratio taken from a side of 0 can turn any of them into
    // infinity or NaN.
    static bool finite(const QRectF& r)
    {
        return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
    }
};

} // namespace

// What is shown is position plus scaled top left: 0 + -960 = -960. Typing 0 must therefore move
// the object by 960, to position (960, 0), and leave y as it was.
TEST_F(GroupPages, ThePositionShownIsTheScaledTopLeftCorner)
{
    ShapeEditor* b = box();
    b->setNativeRect(QRectF(-960, -540, 1920, 1080));
    b->setPosition(QPointF(0, 0));
    select({b});
    EXPECT_EQ(transform("transformX")->value(), -960);
    EXPECT_EQ(transform("transformY")->value(), -540);
    UndoManager* undo = UndoManager::instance();
    type(transform("transformX"), 0);
    EXPECT_EQ(b->position(), QPointF(960, 0));
    EXPECT_EQ(undo->getUndoString(), b->name() + "'s transform change");
    // An anchor moves what is shown, not the position.
    type(transform("anchorX"), 40);
    EXPECT_EQ(b->position(), QPointF(960, 0));
    // The corner stood at 0 after the edit above, and the anchor of 40 is taken off it: 0 - 40 =
    // -40.
    EXPECT_EQ(transform("transformX")->value(), -40);
    // The suffix is U+02DA, the ring above, not the similar-looking degree sign U+00B0, so it is
    // compared by its code.
    EXPECT_EQ(panel->transformPage()->findChild<SpinBox*>("rotateZ")->suffix(), QString(QChar(0x02DA)));
}

TEST_F(GroupPages, LocksKeepTheRatioAndAZeroSideChangesTheEditedSideAlone)
{
    ShapeEditor* b = box();
    struct Case {
        const char* what;
        QRectF rect;
        bool locked;
        const char* edited;
        int value;
        QRectF expected;
    };
    // Each expected rect stays centred on 0. With the lock, 200 to 300 is a factor of 1.5, so
    // height 100 becomes 150 and the top -75. Where the width or height is 0 there is no ratio to
    // keep, so the other side stays as it was.
    const Case cases[] = {
        {"lock", QRectF(-100, -50, 200, 100), true, "transformWidth", 300, QRectF(-150, -75, 300, 150)},
        {"no lock keeps top and height", QRectF(-100, -50, 200, 100), false, "transformWidth", 300,
         QRectF(-150, -50, 300, 100)},
        {"lock, width 0", QRectF(0, -50, 0, 100), true, "transformWidth", 300, QRectF(-150, -50, 300, 100)},
        {"lock, height 0", QRectF(-100, 0, 200, 0), true, "transformHeight", 80, QRectF(-100, -40, 200, 80)},
    };
    auto* lock = panel->transformPage()->findChild<QToolButton*>("sizeAspect");
    ASSERT_TRUE(lock->isChecked()) << "locks start on";
    for (const Case& c : cases) {
        b->setNativeRect(c.rect);
        // The rect was set on the object itself, not through the page. Emptying the selection
        // first makes the next select a real change, so the page loads the new rect.
        select({});
        select({b});
        lock->setChecked(c.locked);
        type(transform(c.edited), c.value);
        EXPECT_EQ(b->nativeRect(), c.expected) << c.what;
        EXPECT_TRUE(finite(b->nativeRect())) << c.what;
    }
    lock->setChecked(true);
    b->setNativeRect(QRectF(-100, -50, 200, 100));
    select({});
    select({b});
    type(transform("transformWidth"), 300);
    // The loop compared the object alone; this checks that the locked partner's box follows on the
    // page as well: 300 * 100 / 200 = 150.
    EXPECT_EQ(transform("transformHeight")->value(), 150);

    // Scale: 0 is kept just off 0; a lock at a factor of 0 changes the edited factor alone.
    struct ScaleCase {
        const char* what;
        QVector2D scale;
        const char* edited;
        int value;
        QVector2D expected;
    };
    // Typed values are percent, so 50 means a factor of 0.5. In the ratio case y follows x: 2 *
    // 0.5 / 1 = 1. In the zero case both factors are 1, so y goes to 0.0001 along with x. A
    // starting factor of 0 gives no ratio, and the other factor keeps its value.
    const ScaleCase scales[] = {
        {"zero", QVector2D(1, 1), "scaleX", 0, QVector2D(0.0001f, 0.0001f)},
        {"ratio", QVector2D(1, 2), "scaleX", 50, QVector2D(0.5f, 1)},
        {"x factor 0", QVector2D(0, 2), "scaleX", 50, QVector2D(0.5f, 2)},
        {"y factor 0", QVector2D(1, 0), "scaleY", 30, QVector2D(1, 0.3f)},
    };
    for (const ScaleCase& c : scales) {
        b->setScale(c.scale);
        select({});
        select({b});
        type(transform(c.edited), c.value);
        // The factors are floats worked out from percents, so they are compared within a few units
        // of the last place rather than exactly.
        EXPECT_FLOAT_EQ(b->scale().x(), c.expected.x()) << c.what;
        EXPECT_FLOAT_EQ(b->scale().y(), c.expected.y()) << c.what;
        EXPECT_TRUE(std::isfinite(b->scale().x()) && std::isfinite(b->scale().y())) << c.what;
        EXPECT_TRUE(std::isfinite(b->position().x())) << c.what;
    }
    b->setScale(QVector2D(1, 1));
    select({});
    select({b});
    type(transform("scaleX"), 0);
    // 0.0001 is 0.01 percent, which the box shows as 0: the user sees the value typed while the
    // object keeps a scale that can be divided by.
    EXPECT_EQ(transform("scaleX")->value(), 0);
    // The saved number is the float widened to double, which differs from the double literal
    // 0.0001, so the expected value takes the same path.
    EXPECT_EQ(saved("Box", "scale").toArray().at(0).toDouble(), double(0.0001f));
}

TEST_F(GroupPages, DifferingWidthsShowDashesAndADragAddsToEachDownToOne)
{
    ShapeEditor* b = box();
    ShapeEditor* o = other();
    b->setNativeRect(QRectF(-50, -50, 100, 100));
    o->setNativeRect(QRectF(-100, -50, 200, 100));
    select({b, o});
    SpinBox* width = transform("transformWidth");
    // With differing values the box is relative: it has no common number to show, and a drag gives
    // an amount to add to each object.
    ASSERT_TRUE(width->relative());
    EXPECT_EQ(width->text().toStdString(), "--");
    auto* lock = panel->transformPage()->findChild<QToolButton*>("sizeAspect");
    lock->setChecked(false);
    // The two steps of the drag add up to 10, which takes 100 to 110 and 200 to 210. The lock is
    // off so that the width changes alone.
    drag(width, {4, 6});
    EXPECT_EQ(b->nativeRect().width(), 110);
    EXPECT_EQ(o->nativeRect().width(), 210);
    // Adding -500 would give -390 and -290. Each width is held at 1 by itself, so the difference
    // between the two is lost here.
    drag(width, {-500});
    EXPECT_EQ(b->nativeRect().width(), 1);
    EXPECT_EQ(o->nativeRect().width(), 1);
    lock->setChecked(true);
}

TEST_F(GroupPages, InsideTheProgramNoKeyframeButtonShows)
{
    LibKinetStudio* library = LibKinetStudio::instance();
    ASSERT_NE(library, nullptr);
    // The mode belongs to the shared library instance. It is on just around the three initialize
    // calls, which is where the pages have to take it in, and is put back so that later tests do
    // not run with it.
    library->setInternalMode(true);
    TransformUi transformPage;
    MaskUi maskPage;
    StrokeUi strokePage;
    transformPage.initialize(panel);
    maskPage.initialize(panel);
    strokePage.initialize(panel);
    library->setInternalMode(false);
    // These pages are never shown, so isVisible() would be false for every button. isHidden() is
    // true for a child of such a page only if the button itself was hidden.
    for (QWidget* page : std::initializer_list<QWidget*>{&transformPage, &maskPage, &strokePage})
        for (KeyframeButton* key : page->findChildren<KeyframeButton*>())
            EXPECT_TRUE(key->isHidden()) << key->objectName().toStdString();
    // Guards the loop above, which would pass without checking anything if the page had no
    // keyframe buttons.
    EXPECT_EQ(transformPage.findChildren<KeyframeButton*>().size(), 6);
    // The page's stroke was never shown: it stores nothing of interest, but what it stores is read.
    QSettings().remove("ks.stroke.color");
}

TEST_F(GroupPages, FeathersAddWithinTheirRangeAndBlackMasksWithoutAlpha)
{
    ShapeEditor* b = box();
    ShapeEditor* o = other();
    struct Case {
        double from[2];
        QList<int> drags;
        double to[2];
    };
    // Each drag is added to both feathers and each result is held to 0-100 by itself: 15 - 20
    // gives 0 while 35 - 20 gives 15, and 90 + 20 gives 100 while 30 + 20 gives 50. The last case
    // shows that fractions are dropped: 12.7 + 3 gives 15.
    const Case cases[] = {
        {{10, 30}, {5}, {15, 35}},
        {{15, 35}, {-20}, {0, 15}},
        {{90, 30}, {20}, {100, 50}},
        {{12.7, 30}, {3}, {15, 33}},
    };
    SpinBox* feather = mask("feather");
    for (const Case& c : cases) {
        b->setFeather(c.from[0]);
        o->setFeather(c.from[1]);
        select({});
        select({b, o});
        ASSERT_TRUE(feather->relative());
        // A relative box holds an amount, not a feather, so it must go down to -100 to be able to
        // take a full feather away.
        EXPECT_EQ(feather->minimum(), -100);
        drag(feather, c.drags);
        EXPECT_EQ(b->feather(), c.to[0]) << c.from[0];
        EXPECT_EQ(o->feather(), c.to[1]) << c.from[1];
        EXPECT_TRUE(feather->relative());
        // Back at 0 after the drag, so that the next drag starts a new amount instead of adding
        // the last one again.
        EXPECT_EQ(feather->value(), 0);
    }
    b->setFeather(40);
    o->setFeather(40);
    select({});
    select({b, o});
    // Equal feathers bring back the plain mode: the common value is shown and the minimum is that
    // of a feather, 0.
    EXPECT_EQ(feather->value(), 40);
    EXPECT_EQ(feather->minimum(), 0);

    select({b});
    b->setAlphaMasked(true);
    select({});
    select({b});
    auto* black = panel->maskPage()->findChild<QRadioButton*>("isBlack");
    // The click needs the button on screen, and the page may show it only some time after the
    // selection.
    ASSERT_TRUE(apptest::waitUntil([&] { return black->isVisible(); }));
    QTest::mouseClick(black, Qt::LeftButton);
    EXPECT_FALSE(b->isAlphaMasked());
    EXPECT_EQ(UndoManager::instance()->getUndoString(), b->name() + "'s mask change");
    EXPECT_FALSE(saved("Box", "alphaMasked").toBool());
}

TEST_F(GroupPages, StrokeOpacitiesAreStoredAsAlphaAndShownInPercent)
{
    // 50 percent of 255 is 127.5 and is cut to 127. The way back rounds to the nearest, 127 being
    // 49.8 percent, so a typed 50 is shown as 50 again.
    EXPECT_EQ(StrokeUi::alphaOf(50), 127);
    EXPECT_EQ(StrokeUi::alphaOf(40), 102);
    EXPECT_EQ(StrokeUi::alphaOf(100), 255);
    EXPECT_EQ(StrokeUi::percentOf(127), 50);
    EXPECT_EQ(StrokeUi::percentOf(128), 50);
    ShapeEditor* b = box();
    StrokeStyle s(1);
    s.width = 6;
    b->setStroke(s);
    select({b});
    UndoManager* undo = UndoManager::instance();
    for (const auto& c : {std::pair<int, int>{50, 127}, {40, 102}}) {
        type(stroke("solidOpacity"), c.first);
        EXPECT_EQ(b->stroke().alpha, c.second) << c.first;
    }
    // Read before the width is edited, since getUndoString() names the latest step.
    EXPECT_EQ(undo->getUndoString().toStdString(), "stroke color change");
    type(stroke("strokeWidth"), 8);
    EXPECT_EQ(b->stroke().width, 8);
}

TEST_F(GroupPages, TheDefaultStrokeWidthIsStoredRelativeToTheCanvasWidth)
{
    // A reference to the shared size: the assignments below change the canvas for the whole
    // program, so the old size is kept as a copy.
    QSize& canvas = CanvasSize::shared();
    const QSize before = canvas;
    canvas = QSize(1920, 1080);
    StrokeStyle s(1);
    s.width = 6;
    // The settings file holds the variant's stream form, read back by the name it was stored under.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(s);
    }
    // QVariant writes a custom type into the stream under its registered name, so renaming the
    // type would make strokes stored earlier unreadable.
    const int named = bytes.indexOf(QByteArray("StrokeStyle"));
    EXPECT_GE(named, 0);
    canvas = QSize(1280, 720);
    QVariant stored;
    {
        QDataStream in(bytes);
        in >> stored;
    }
    // Put back before the ASSERT below, which leaves the test when it fails and would leave the
    // wrong canvas size to the tests after it.
    canvas = before;
    ASSERT_TRUE(stored.canConvert<StrokeStyle>());
    // Stored on a canvas 1920 wide and read on one 1280 wide: 6 * 1280 / 1920 = 4.
    EXPECT_DOUBLE_EQ(stored.value<StrokeStyle>().width, 4);
}

TEST_F(GroupPages, AnotherStrokeTypeDropsTheStrokeKeys)
{
    ShapeEditor* b = box();
    b->setStroke(StrokeStyle(1));
    select({b});
    for (int frame : {5, 15}) {
        scene->setCurrentSceneFrame(frame);
        b->addKeyframe(KeyframeStroke, true);
    }
    // Makes sure that there are two keys to lose; otherwise the isEmpty() check below would prove
    // nothing.
    ASSERT_EQ(b->keyframes(KeyframeStroke, true).size(), 2);
    auto* kind = panel->strokePage()->findChild<ComboBox*>("strokeType");
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Down); // Solid -> Linear Gradient
    EXPECT_EQ(b->stroke().type, 2);
    EXPECT_TRUE(b->keyframes(KeyframeStroke, true).isEmpty());
    EXPECT_TRUE(panel->strokePage()->findChild<QWidget*>("strokeLinearGroup")->isVisible());
    QTest::keyClick(kind, Qt::Key_Home); // None
    EXPECT_EQ(b->stroke().type, 0);
    // With no stroke there is nothing to key or to reset, so the one button is hidden and the
    // other disabled.
    EXPECT_TRUE(panel->strokePage()->findChild<KeyframeButton*>("strokeKey")->isHidden());
    EXPECT_FALSE(panel->strokePage()->findChild<QToolButton*>("strokeReset")->isEnabled());
}

TEST_F(GroupPages, AnEditedTextChangesTheStrokeOfItsSelectedCharactersOnly)
{
    auto* text = dynamic_cast<TextEditor*>(scene->findChildAlias("Caption"));
    ASSERT_NE(text, nullptr);
    Text content;
    for (const char* letters : {"AB", "CD"}) {
        Text::Line line;
        for (const QChar letter : QString::fromLatin1(letters)) {
            Text::CharFormat format;
            format.text = letter;
            // Every character carries its own stroke, starting at width 2, so a change that
            // reached too far shows up in A or B.
            format.stroke = StrokeStyle(1);
            format.stroke.width = 2;
            line.formats << format;
        }
        content.lines << line;
    }
    text->setText(content);
    select({text});
    ASSERT_EQ(panel->lastObject(), text);
    // Editing has to be on before the selection is made: the text tool that holds the selection is
    // asked for only after this.
    text->setTextInteractionFlags(Qt::TextEditorInteraction);
    ASSERT_NE(text->textTool(), nullptr);
    // Positions: A 0, B 1, end of line 2, C 3, D 4.
    static_cast<TextToolSelection*>(text->textTool()->selection())->selectText(3, 5);
    // The selection runs from 3 up to, but not including, 5, which is C and D; the page must write
    // the width to these alone.
    type(stroke("strokeWidth"), 9);
    const Text edited = text->text();
    EXPECT_EQ(edited.lines.at(0).formats.at(0).stroke.width, 2);
    EXPECT_EQ(edited.lines.at(0).formats.at(1).stroke.width, 2);
    EXPECT_EQ(edited.lines.at(1).formats.at(0).stroke.width, 9);
    EXPECT_EQ(edited.lines.at(1).formats.at(1).stroke.width, 9);
    text->setTextInteractionFlags(Qt::NoTextInteraction);
}

TEST_F(GroupPages, APictureStrokeShowsItsPictureAndKeepsItWhenAnotherControlIsEdited)
{
    ShapeEditor* b = box();
    StrokeStyle picture(StrokeUi::PictureType);
    picture.width = 5;
    picture.lineStyle = 3;
    picture.textureOffset = QPointF(3, 4);
    picture.textureScale = 50;
    picture.textureAlpha = 200;
    b->setStroke(picture);
    // The picture's path is held beside the StrokeStyle, not in it, so it is checked separately
    // after the edits.
    b->setStrokeMediaUrl("/pictures/wood.png");
    select({b});
    auto* kind = panel->strokePage()->findChild<ComboBox*>("strokeType");
    EXPECT_EQ(kind->currentIndex(), -1) << "the type list has no picture entry";
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return panel->strokePage()->findChild<QWidget*>("strokeImageGroup")->isVisible(); }));
    EXPECT_EQ(stroke("textureScale")->value(), 50);
    EXPECT_EQ(panel->strokePage()->findChild<ComboFileChooser*>("textureUrl")->fileName().toStdString(),
              "/pictures/wood.png")
        << "the Url field names the picture in use";
    // Three controls are edited in turn, and each must write its own field only: offset y stays 4
    // when x becomes 7, and the scale stays 50. Opacity 40 percent replaces alpha 200 with 40 *
    // 255 / 100 = 102.
    type(stroke("strokeWidth"), 12);
    type(stroke("textureOffsetX"), 7);
    type(stroke("textureOpacity"), 40);
    const StrokeStyle s = b->stroke();
    EXPECT_EQ(s.type, StrokeUi::PictureType);
    EXPECT_EQ(s.width, 12);
    EXPECT_EQ(s.lineStyle, 3) << "a list not edited is not written";
    EXPECT_EQ(s.textureOffset, QPointF(7, 4));
    EXPECT_EQ(s.textureScale, 50);
    EXPECT_EQ(s.textureAlpha, 102);
    EXPECT_EQ(b->strokeMediaUrl().toStdString(), "/pictures/wood.png");
    EXPECT_EQ(saved("Box", "stroke").toObject().value("type").toInt(), 4);
    EXPECT_EQ(panel->strokePage()->stroke().type, 0) << "no default picture stroke";
}

TEST_F(GroupPages, AResetOfTwoStrokesIsOneStepKeepingTheirType)
{
    ShapeEditor* b = box();
    ShapeEditor* o = other();
    StrokeStyle thick(2);
    thick.width = 30;
    b->setStroke(thick);
    StrokeStyle thin(2);
    thin.width = 12;
    o->setStroke(thin);
    select({b, o});
    UndoManager* undo = UndoManager::instance();
    // The position is compared before and after the click, so that one undo is known to bring both
    // objects back.
    const int steps = undo->position();
    QTest::mouseClick(panel->strokePage()->findChild<QToolButton*>("strokeReset"), Qt::LeftButton);
    EXPECT_EQ(undo->position(), steps + 1);
    EXPECT_EQ(undo->getUndoString().toStdString(), "Reset Object");
    EXPECT_EQ(b->stroke().type, 2);
    EXPECT_EQ(o->stroke().type, 2);
    // Compared with a default-built style rather than a number, so the test follows a change of
    // the default width.
    EXPECT_EQ(b->stroke().width, StrokeStyle().width);
}
