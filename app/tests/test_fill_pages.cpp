// The fill and background pages of the studio's property panel, worked with the mouse and keys
// in the standalone studio on a saved document: each edit one named undo step on every selected
// object, the mixed "--" state of a multiple selection, keyframes dropped with a kind change, a
// picture fill kept, the default fill across restarts, the scene background and the
// empty canvas's checkerboard setting. Saves are read back with kstudio-tool.
#include "app/inputs/SceneFiles.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/properties/pages/BackgroundUi.h"
#include "app/studio/properties/pages/FillUi.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/PropertyPanelFixture.h"
#include "app/tests/StudioTestSupport.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/tools/text/TextTool.h"
#include "libkinetstudio/tools/text/TextToolSelection.h"
#include "libkinetstudio/values/Text.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QApplication>
#include <QColorDialog>
#include <QMouseEvent>
#include <QLineEdit>
#include <QSettings>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using apptest::TempHome;
using apptest::waitUntil;
using namespace KStudio;

namespace {

// Two rectangles, a rectangle with a stored picture fill and an ellipse, all solid but the third.
const char* const kDocumentScript =
    "new\n"
    "create RectangleShape - Box {\"displayType\":true,\"size\":[-20,-10,40,20],\"position\":[60,60],"
    "\"fill\":{\"type\":1,\"color\":\"#ff00ff00\",\"alpha\":100}}\n"
    "create RectangleShape - Other {\"displayType\":true,\"size\":[-20,-10,40,20],\"position\":[160,60],"
    "\"fill\":{\"type\":1,\"color\":\"#ff0000ff\",\"alpha\":250}}\n"
    "create RectangleShape - Picture {\"displayType\":true,\"size\":[-20,-10,40,20],\"position\":[260,60],"
    "\"fill\":{\"type\":4,\"color\":\"#ff123456\",\"textureScale\":50,\"textureAlpha\":200,"
    "\"textureOffset\":[3,4]},\"fillMediaUrl\":\"/pictures/wood.png\"}\n"
    "create Text - Caption {\"displayType\":true,\"position\":[60,140]}\n";

// Adds short ways to the fill page on top of the studio fixture. fillPage is fetched once in SetUp
// and belongs to the studio running then; the test that restarts the studio does not use it
// afterwards.
class FillPages : public PanelStudio {
protected:
    QString documentScript() const override { return kDocumentScript; }
    void SetUp() override
    {
        PanelStudio::SetUp();
        fillPage = panel->fillPage();
    }
    ShapeEditor* shape(const char* alias) { return object(alias); }
    // Goes through a save, so it shows what reached the document and not merely the state of the
    // live object.
    QJsonObject savedFill(const char* alias) { return saved(alias, "fill").toObject(); }
    // Hides the list version of the base class: one movement of the given number of pixels, hence
    // one gesture.
    static void drag(SpinBox* box, int pixels) { PanelStudio::drag(box, {pixels}); }
    // Looks a box up by its object name and gives null if no box has that name.
    SpinBox* field(const char* name) { return fillPage->findChild<SpinBox*>(name); }

    FillUi* fillPage = nullptr;
};

} // namespace

TEST_F(FillPages, AColourAcceptedForTwoShapesIsOneUndoStep)
{
    ShapeEditor* box = shape("Box");
    ShapeEditor* other = shape("Other");
    select({box, other});
    auto* colour = fillPage->findChild<ColorButton*>("solidColor");
    ASSERT_NE(colour, nullptr);
    ASSERT_TRUE(waitUntil([&] { return colour->isVisible(); }));
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    // Registered before the click, because the click is what opens the dialog and the answer has
    // to be waiting by then.
    apptest::answerNext<QColorDialog>([](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(255, 0, 0));
        dialog->accept();
    });
    QTest::mouseClick(colour, Qt::LeftButton);
    // Waits on the first shape alone. The second is checked without waiting, since one accepted
    // colour is meant to reach both in the same edit.
    ASSERT_TRUE(waitUntil([&] { return box->fill().color == QColor(255, 0, 0); }));
    EXPECT_EQ(other->fill().color, QColor(255, 0, 0));
    EXPECT_EQ(undo->position(), steps + 1);
    EXPECT_EQ(undo->getUndoString().toStdString(), "fill color change");
    // The stored colour has its alpha part first, and it stays ff although this shape's alpha is
    // 250: opacity is kept under its own key.
    EXPECT_EQ(savedFill("Other").value("color").toString().toStdString(), "#ffff0000");

    undo->undo();
    EXPECT_EQ(box->fill().color, QColor(0, 255, 0));
    EXPECT_EQ(other->fill().color, QColor(0, 0, 255));
    undo->redo();
    EXPECT_EQ(box->fill().color, QColor(255, 0, 0));
    EXPECT_EQ(other->fill().color, QColor(255, 0, 0));
}

TEST_F(FillPages, MixedOpacitiesShowDashesAndAddToEachObject)
{
    ShapeEditor* box = shape("Box");
    ShapeEditor* other = shape("Other");
    select({box, other});
    SpinBox* opacity = field("solidOpacity");
    ASSERT_TRUE(opacity->relative()) << "alphas 100 and 250 differ";
    EXPECT_EQ(opacity->text().toStdString(), "--");
    // A relative field needs the same room downwards as upwards, so its minimum mirrors its
    // maximum.
    EXPECT_EQ(opacity->minimum(), -opacity->maximum());
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    drag(opacity, 10);
    // nearest(10 x 2.55) = 26 on each alpha, capped at 255.
    EXPECT_EQ(box->fill().alpha, 126);
    // 250 + 26 would be 276, so the cap applies. The shapes then hold 126 and 255, still
    // different, which keeps the field relative.
    EXPECT_EQ(other->fill().alpha, 255);
    EXPECT_TRUE(opacity->relative()) << "still different after the step";
    EXPECT_EQ(opacity->value(), 0);
    EXPECT_EQ(undo->position(), steps + 1) << "one drag, one step";
    EXPECT_EQ(savedFill("Box").value("alpha").toInt(), 126);

    // A drag of the mixed field adds the same: +4 pixels is +4 %, nearest(4 x 2.55) = 10.
    drag(opacity, 4);
    EXPECT_EQ(box->fill().alpha, 136);
    EXPECT_EQ(other->fill().alpha, 255);
    EXPECT_EQ(opacity->text().toStdString(), "--");

    // One object alone: an absolute percent.
    select({box});
    EXPECT_FALSE(opacity->relative());
    EXPECT_EQ(opacity->value(), 53); // nearest(136 / 2.55)
    type(opacity, 50);
    EXPECT_EQ(box->fill().alpha, 128); // nearest(50 x 2.55) = 127.5 -> 128
}

TEST_F(FillPages, AnotherKindDropsTheFillKeysAndAnEditKeepsThem)
{
    ShapeEditor* box = shape("Box");
    select({box});
    // Set before the key is added, so the key lies on frame 10 and the edit that follows is made
    // on that same frame.
    scene->setCurrentSceneFrame(10);
    box->addKeyframe(KeyframeFill, true);
    ASSERT_EQ(box->keyframes(KeyframeFill, true).size(), 1);

    type(field("solidOpacity"), 80);
    EXPECT_EQ(box->keyframes(KeyframeFill, true).size(), 1) << "the same kind keeps its keys";

    auto* kind = fillPage->findChild<ComboBox*>("fillType");
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Down); // Solid -> Linear Gradient
    // The list's index is compared with the FillStyle value directly, so the entries must stay in
    // the order of the enumeration.
    ASSERT_EQ(kind->currentIndex(), FillStyle::Linear);
    EXPECT_EQ(box->fill().type, FillStyle::Linear);
    EXPECT_TRUE(box->keyframes(KeyframeFill, true).isEmpty());
    // Dropping the keys belongs to the kind change: one step covers both.
    EXPECT_EQ(undo->position(), steps + 1);
    EXPECT_TRUE(fillPage->findChild<QWidget*>("fillLinearGroup")->isVisible());

    // Gradient points: percent of the box, unlimited within the field's ±9999.
    type(field("linearEndX"), 9999);
    // The field is in percent and the fill stores a fraction of the box, so 9999 becomes 99.99.
    EXPECT_DOUBLE_EQ(box->fill().linearEnd.x(), 99.99);
    type(field("linearStartY"), -9999);
    EXPECT_DOUBLE_EQ(box->fill().linearStart.y(), -99.99);
    EXPECT_EQ(savedFill("Box").value("type").toInt(), 2);
}

TEST_F(FillPages, AStoredPictureFillKeepsItsKindWhenItsControlsChange)
{
    ShapeEditor* picture = shape("Picture");
    select({picture});
    auto* kind = fillPage->findChild<ComboBox*>("fillType");
    EXPECT_EQ(kind->currentIndex(), FillStyle::Texture);
    EXPECT_EQ(kind->currentText().toStdString(), "Texture");
    ASSERT_TRUE(waitUntil([&] { return fillPage->findChild<QWidget*>("fillImageGroup")->isVisible(); }));
    EXPECT_EQ(field("textureScale")->value(), 50);
    type(field("textureOffsetX"), 12);
    type(field("textureOpacity"), 50);
    const FillStyle f = picture->fill();
    EXPECT_EQ(f.type, FillStyle::Texture);
    // The stored offset was 3, 4. Editing the x field has to leave y at 4.
    EXPECT_EQ(f.textureOffset, QPointF(12, 4));
    EXPECT_EQ(f.textureScale, 50);
    // 50 percent is 127.5, rounded up to 128; the scale of 50 beside it is stored as it stands.
    EXPECT_EQ(f.textureAlpha, 128);
    EXPECT_EQ(picture->fillMediaUrl().toStdString(), "/pictures/wood.png");
    const QJsonObject saved = savedFill("Picture");
    EXPECT_EQ(saved.value("type").toInt(), 4);
    EXPECT_EQ(saved.value("textureScale").toDouble(), 50);

    // With a solid shape beside it the kinds differ: "None" shows, and only a chosen kind changes
    // the kind of both.
    select({picture, shape("Box")});
    EXPECT_EQ(kind->currentIndex(), FillStyle::None);
    // isHidden() asks whether the button itself was hidden. A negated isVisible() would also pass
    // when a parent is not shown.
    EXPECT_TRUE(fillPage->findChild<QWidget*>("fillKey")->isHidden());
}

TEST_F(FillPages, TheDefaultFillIsTheLastFillShownAndSurvivesARestart)
{
    // No edit is made: showing the shape's fill in the page is enough to make it the default.
    select({shape("Other")});
    EXPECT_EQ(studio->defaultFill().color, QColor(0, 0, 255));
    EXPECT_EQ(studio->defaultFill().type, FillStyle::Solid);
    // Ends the studio, and the settings have to be written by the time this returns. start() then
    // builds a new one that can know the fill from the settings alone.
    studio.reset();
    EXPECT_TRUE(QSettings().contains("ks.fill.color"));
    start();
    EXPECT_EQ(studio->defaultFill().color, QColor(0, 0, 255));
    EXPECT_EQ(studio->defaultFill().alpha, 250);
}

TEST_F(FillPages, WithNothingSelectedAControlChangesNothing)
{
    select({});
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    // Setting the index from code emits the list's change signal too, so the page's handler does
    // run and must find no object to write to.
    fillPage->findChild<ComboBox*>("fillType")->setCurrentIndex(FillStyle::Radial);
    EXPECT_EQ(undo->position(), steps);
    EXPECT_EQ(shape("Box")->fill().type, FillStyle::Solid);
}

TEST_F(FillPages, TheBackgroundPageEditsTheSceneAndTheCheckerboardSetting)
{
    select({});
    // With nothing selected and no object passed, the panel shows the background page, which edits
    // the scene.
    studio->presentPropertiesView(nullptr);
    BackgroundUi* page = panel->backgroundPage();
    ASSERT_TRUE(waitUntil([&] { return page->isVisible(); }));
    auto* kind = page->findChild<ComboBox*>("fillType");
    ASSERT_EQ(kind->currentIndex(), FillStyle::None);
    auto* light = page->findChild<QToolButton*>("colorLight");
    auto* dark = page->findChild<QToolButton*>("colorDark");
    ASSERT_TRUE(waitUntil([&] { return light->isVisible(); }));
    // Kept as a copy to compare with once both buttons were clicked.
    const FillStyle before = scene->fill();
    QTest::mouseClick(light, Qt::LeftButton);
    // Light is stored as 1 and dark as 0, in the program's settings and not in the document.
    EXPECT_EQ(QSettings().value("ks.background.color").toInt(), 1);
    QTest::mouseClick(dark, Qt::LeftButton);
    EXPECT_EQ(QSettings().value("ks.background.color").toInt(), 0);
    EXPECT_EQ(scene->fill(), before) << "the checkerboard is not the scene's";

    UndoManager* undo = UndoManager::instance();
    kind->setFocus();
    // Two presses go from None over Solid to Linear Gradient, and a third below goes on to Radial.
    QTest::keyClick(kind, Qt::Key_Down);
    QTest::keyClick(kind, Qt::Key_Down);
    EXPECT_EQ(scene->fill().type, FillStyle::Linear);
    EXPECT_EQ(undo->getUndoString().toStdString(), "background change");
    QTest::keyClick(kind, Qt::Key_Down);
    ASSERT_EQ(scene->fill().type, FillStyle::Radial);
    QTest::mouseClick(page->findChild<QToolButton*>("fillReset"), Qt::LeftButton);
    EXPECT_EQ(scene->fill().type, FillStyle::Radial) << "reset keeps the kind";
    EXPECT_EQ(scene->fill().radialCenter, QPointF(0.5, 0.5));

    // The swatch of a 16 x 16 icon: squares of 4 with the check on one diagonal.
    const QImage icon = BackgroundUi::makeIcon(QSize(16, 16), Qt::black, Qt::white).toImage();
    // Pixel 1 lies in square 0, 5 in square 1, 9 in square 2 and 13 in square 3. Where the column
    // and row squares add up to an even number the second colour is expected, so 5, 5 is white and
    // 13, 9 (3 + 2) is black.
    EXPECT_EQ(icon.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(icon.pixelColor(5, 1), QColor(Qt::black));
    EXPECT_EQ(icon.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(icon.pixelColor(9, 9), QColor(Qt::white));
    EXPECT_EQ(icon.pixelColor(13, 9), QColor(Qt::black));
}

TEST_F(FillPages, AShownTextIsFilledPerCharacterAndWhileEditedOnlyItsSelection)
{
    auto* text = dynamic_cast<TextEditor*>(scene->findChildAlias("Caption"));
    ASSERT_NE(text, nullptr);
    Text content;
    Text::Line line;
    // One format run per letter, so that each character can carry a fill of its own.
    for (const char* letter : {"A", "B", "C"}) {
        Text::CharFormat format;
        format.text = letter;
        format.fill = FillStyle(FillStyle::Solid, Qt::white);
        line.formats << format;
    }
    content.lines << line;
    text->setText(content);
    // Selected after the text is set, so that the page loads the three characters.
    select({text});
    ASSERT_EQ(panel->lastObject(), text);

    // Not being edited: every character, and the object's fill follows the first.
    type(field("solidOpacity"), 50);
    // Held in a variable for the loop: iterating over the lines of a temporary would leave the
    // references dangling.
    const Text filled = text->text();
    for (const Text::CharFormat& format : filled.lines.first().formats)
        EXPECT_EQ(format.fill.alpha, 128) << format.text.toStdString();
    EXPECT_EQ(text->fill().alpha, 128);

    // Being edited with "B" selected: that character alone; the object's fill stays.
    text->setTextInteractionFlags(Qt::TextEditorInteraction);
    ASSERT_NE(text->textTool(), nullptr);
    // The arguments are start and end positions, not a length: from behind "A" to behind "B". The
    // check that "C" keeps 128 depends on this.
    static_cast<TextToolSelection*>(text->textTool()->selection())->selectText(1, 2);
    type(field("solidOpacity"), 20);
    const Text edited = text->text();
    const QList<Text::CharFormat>& formats = edited.lines.first().formats;
    EXPECT_EQ(formats.at(0).fill.alpha, 128);
    // 20 percent of 255 is 51, and the neighbours keep the 128 of the first edit.
    EXPECT_EQ(formats.at(1).fill.alpha, 51);
    EXPECT_EQ(formats.at(2).fill.alpha, 128);
    EXPECT_EQ(text->fill().alpha, 128);
    // Ends the editing before the fixture takes the studio down.
    text->setTextInteractionFlags(Qt::NoTextInteraction);

}
