// A picture fill set by the operator in the fill page of the standalone studio: "Texture" chosen
// in the kind selector, the picture chosen through the page's file chooser, its offset, scale
// and opacity typed in; the canvas draws the picture, the Url field names it whenever the shape is
// selected again, the Save key writes it, and the scene opened again in a new window has the same
// fill, drawn again and named in the Url field.
#include "app/studio/properties/PropertyView.h"
#include "app/studio/properties/pages/FillUi.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "libwidgets/widgets/values/SpinBox.h"
#include "testsupport/DialogAnswers.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>

using namespace canvastest;
using namespace KStudio;

namespace {

class PictureFill : public StudioCanvas {
protected:
    ShapeEditor* box() const
    {
        return dynamic_cast<ShapeEditor*>(studio->sceneManager()->currentScene()->findChildAlias("Box"));
    }
    FillUi* page() const { return studio->propertyView()->fillPage(); }
    SpinBox* field(const char* name) const { return page()->findChild<SpinBox*>(name); }
    void select(ShapeEditor* shape)
    {
        studio->form()->propertyTab->setCurrentWidget(studio->propertyView());
        SceneEditor* scene = studio->sceneManager()->currentScene();
        scene->getSelection()->clearSelection();
        if (shape)
            scene->getSelection()->setSelection({shape});
    }
    // The colour the canvas shows at the middle of the box, once it satisfies wanted (or the
    // last one seen after 10 s).
    QColor middleOnceIt(const std::function<bool(const QColor&)>& wanted)
    {
        QColor seen;
        apptest::waitUntil(
            [&] {
                seen = at(shot(), box()->sceneBoundingRect().center());
                return wanted(seen);
            },
            10000);
        return seen;
    }
};

bool isGreen(const QColor& c)
{
    return c.green() > 200 && c.red() < 60 && c.blue() < 60;
}

// The green picture at 60 % over the canvas's light background behind the scene.
bool greenish(const QColor& c)
{
    return c.green() > 230 && c.red() > 60 && c.red() < 160 && c.blue() > 60 && c.blue() < 160;
}

} // namespace

TEST_F(PictureFill, APictureChosenInTheFillGroupIsDrawnSavedAndReadBack)
{
    const QString picture = home.path() + "/green.png";
    QImage green(32, 32, QImage::Format_ARGB32);
    green.fill(QColor(0, 255, 0));
    ASSERT_TRUE(green.save(picture));
    const QString path = writeScene(home.path() + "/picture.ksprj",
                                    "create RectangleShape - Box {\"displayType\": true, \"size\": [0, 0, 200, 100], "
                                    "\"position\": [300, 200], \"fill\": {\"type\": 1, \"color\": \"#ffff0000\"}}\n");
    ASSERT_NO_FATAL_FAILURE(open(path));
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(isRed(middleOnceIt(isRed)));
    select(box());

    auto* kind = page()->findChild<ComboBox*>("fillType");
    ASSERT_NE(kind, nullptr);
    ASSERT_EQ(kind->count(), 5);
    EXPECT_EQ(kind->itemText(FillStyle::Texture).toStdString(), "Texture");
    ASSERT_TRUE(apptest::waitUntil([&] { return kind->isVisible(); }));
    kind->setFocus();
    while (kind->currentIndex() < FillStyle::Texture)
        QTest::keyClick(kind, Qt::Key_Down);
    EXPECT_EQ(box()->fill().type, FillStyle::Texture);
    auto* chooser = page()->findChild<ComboFileChooser*>("textureUrl");
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return chooser->isVisible(); }));

    tqtest::answerFileDialog(picture);
    QTest::mouseClick(chooser->button(), Qt::LeftButton);
    ASSERT_TRUE(apptest::waitUntil([&] { return box()->fillMediaUrl() == picture; }, 30000))
        << box()->fillMediaUrl().toStdString();
    // Unselected: the canvas marks what is selected.
    select(nullptr);
    const QColor drawn = middleOnceIt(isGreen);
    EXPECT_TRUE(isGreen(drawn)) << "the canvas draws the picture: " << drawn.name().toStdString();

    select(box());
    ASSERT_TRUE(apptest::waitUntil([&] { return chooser->isVisible(); }));
    EXPECT_EQ(kind->currentIndex(), FillStyle::Texture);
    EXPECT_EQ(chooser->fileName().toStdString(), picture.toStdString()) << "the Url field names the picture in use";
    studiotest::typeValue(field("textureOffsetX"), 7);
    studiotest::typeValue(field("textureOffsetY"), -3);
    studiotest::typeValue(field("textureScale"), 200);
    studiotest::typeValue(field("textureOpacity"), 60);
    const FillStyle edited = box()->fill();
    EXPECT_EQ(edited.type, FillStyle::Texture) << "the kind stays while its fields change";
    EXPECT_EQ(edited.textureOffset, QPointF(7, -3));
    EXPECT_EQ(edited.textureScale, 200);
    EXPECT_EQ(edited.textureAlpha, 153); // nearest(60 x 2.55)
    EXPECT_EQ(kind->currentIndex(), FillStyle::Texture);
    // Green at 60 % over what lies behind it.
    select(nullptr);
    const QColor faded = middleOnceIt(greenish);
    EXPECT_TRUE(greenish(faded)) << faded.name().toStdString();

    apptest::typeShortcut(studio.get(), Qt::Key_S);
    const QJsonObject saved = studiotest::savedValue(path, "@Box", "fill", "1920x1080").toObject();
    EXPECT_EQ(saved.value("type").toInt(), FillStyle::Texture);
    EXPECT_EQ(saved.value("textureScale").toDouble(), 200);
    EXPECT_EQ(saved.value("textureAlpha").toInt(), 153);
    EXPECT_EQ(studiotest::savedValue(path, "@Box", "fillMediaUrl", "1920x1080").toString(), picture);

    studio.reset();
    ASSERT_NO_FATAL_FAILURE(open(path));
    ASSERT_NE(box(), nullptr);
    const FillStyle read = box()->fill();
    EXPECT_EQ(read.type, FillStyle::Texture);
    EXPECT_EQ(read.textureOffset, QPointF(7, -3));
    EXPECT_EQ(read.textureScale, 200);
    EXPECT_EQ(read.textureAlpha, 153);
    EXPECT_EQ(box()->fillMediaUrl(), picture);
    const QColor again = middleOnceIt(greenish);
    EXPECT_TRUE(greenish(again)) << "drawn again after the reopen: " << again.name().toStdString();
    select(box());
    EXPECT_EQ(page()->findChild<ComboBox*>("fillType")->currentIndex(), FillStyle::Texture);
    EXPECT_EQ(field("textureScale")->value(), 200);
    EXPECT_EQ(page()->findChild<ComboFileChooser*>("textureUrl")->fileName().toStdString(), picture.toStdString())
        << "and after the reopen";
}
