// A title of the program's own contents, as the first start puts it in the user folder, worked as
// the operator works it: opened in the studio program, its layers are listed and a click on one
// shows its property pages; the subtitle typed anew on the canvas and saved. Then in the live
// program: the title in the M/E 1 list, where a double click, and the gear of M/E 1's tile,
// say why the studio here does not open it, its texts in the panel's rows, and the title on
// program with the new text. The canvas takes typed keys and clicks, so this is a desktop test.
#include "app/media/TextItem.h"
#include "app/render/NormalItem.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/itempages/FontProperty.h"
#include "app/studio/properties/pages/FillUi.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/properties/taskpanel/ActionGroup.h"
#include "app/studio/strips/PlayWidget.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/studio/timeline/TimeLineLayer.h"
#include "app/tests/SceneProgramFixture.h"
#include "app/tests/TextStyleButtons.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/media/ClockEditor.h"
#include "libkinetstudio/shapes/PostscriptPaintDevice.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/Text.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libwidgets/widgets/colour/ColorButton.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QMutexLocker>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include <atomic>

using namespace scenetest;
using namespace KStudio;

namespace {

const QString kNewText = QStringLiteral("Ann Smith, Evening News");

QStringList layerRows(TimeLineLayer* layers)
{
    QStringList aliases;
    for (const TimeLineLayer::DrawLayer& row : layers->drawLayers())
        if (row.kind == 0)
            aliases << row.layer->aliasName();
    return aliases;
}

QPoint rowText(TimeLineLayer* layers, const QString& alias)
{
    for (const TimeLineLayer::DrawLayer& row : layers->drawLayers())
        if (row.kind == 0 && row.layer->aliasName() == alias)
            return row.textRect.center();
    return QPoint(-1, -1);
}

// The columns of white pixels in the rows given of the program picture: where the text is.
QRect whiteIn(const QImage& picture, int top, int bottom)
{
    QRect box;
    for (int y = top; y <= bottom && y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// A wall clock standing at the time of day it is given.
class StandingClock : public MonotonicClock {
public:
    qint64 nowMicros() const override { return 0; }
    QTime timeOfDay() const override { return QTime::fromMSecsSinceStartOfDay(m_ms.load()); }
    void set(const QTime& at) { m_ms.store(at.msecsSinceStartOfDay()); }

private:
    std::atomic<int> m_ms{0};
};

// The light pixels of the picture's area (lighter than the bars and the dark backdrop): where a
// text is, also where the program picture is drawn smaller than the canvas.
QRect lightIn(const QImage& picture, const QRect& area)
{
    QRect box;
    const QRect within = area.intersected(picture.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(picture.pixel(x, y)) > 120)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The pixels of the bar's blue (also where the white text is blended into it) in the area.
QRect barIn(const QImage& picture, const QRect& area)
{
    QRect box;
    const QRect within = area.intersected(picture.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.blue() > c.red() + 25 && c.blue() > 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The first start has put the contents in the user folder (the project manager's making).
class ShippedContents : public SceneProgramTest {
protected:
    void TearDown() override
    {
        studio.reset();
        SceneProgramTest::TearDown();
    }
    // The studio program's window on a file of the contents, with its layer list shown.
    void openInStudio(const QString& path)
    {
        ASSERT_TRUE(QFileInfo(path).isFile()) << "the first start installed " << qPrintable(path);
        ProjectPreset canvas;
        canvas.videoOutput()->width = 1920;
        canvas.videoOutput()->height = 1080;
        studio = std::make_unique<KinetStudio>(nullptr);
        ASSERT_TRUE(studio->initializeGui());
        ASSERT_TRUE(studio->initializeEngine(canvas, nullptr));
        ASSERT_TRUE(studio->initializeProject(path));
        studio->resize(1600, 900);
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
        ASSERT_NE(scene(), nullptr);
        layers = studio->form()->timeline->findChild<TimeLineLayer*>("m_layerList");
        ASSERT_NE(layers, nullptr);
        if (!layers->isVisible())
            QTest::mouseClick(studio->playWidget()->ui.collapsible, Qt::LeftButton);
        ASSERT_TRUE(apptest::waitUntil([&] { return layers->isVisible() && layers->height() > 40; }));
        layers->repaint();
    }
    SceneEditor* scene() const { return studio->sceneManager()->currentScene(); }
    // A click on the layer's row in the layer list; the Property tab then presents it.
    void clickRow(BaseEditor* layer)
    {
        const QPoint row = rowText(layers, layer->aliasName());
        ASSERT_GE(row.x(), 0) << "no row for " << qPrintable(layer->aliasName());
        QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, row);
        ASSERT_TRUE(apptest::waitUntil([&] { return studio->propertyView()->lastObject() == layer; }))
            << "the Property tab presents " << qPrintable(layer->aliasName());
    }

    std::unique_ptr<KinetStudio> studio;
    TimeLineLayer* layers = nullptr;
};

} // namespace

TEST_F(ShippedContents, ATitleOpensWithItsLayersAndItsEditedTextPlaysOnProgram)
{
    const QString title = manager.contentsSettings()->titlesPath + "/Title-LowerThird.ksprj";
    {
        ASSERT_NO_FATAL_FAILURE(openInStudio(title));
        auto* subtitle = dynamic_cast<TextEditor*>(scene()->findChildAlias("Subtitle"));
        ASSERT_NE(subtitle, nullptr);
        EXPECT_EQ(subtitle->startFrame(), 0);
        EXPECT_EQ(subtitle->endFrame(), scene()->duration() - 1) << "its track runs through the scene";
        EXPECT_EQ(layerRows(layers).join(",").toStdString(), "Subtitle,Title,Bar") << "the title's layers, front first";

        // A click on the subtitle's row shows its pages.
        ASSERT_NO_FATAL_FAILURE(clickRow(subtitle));
        PropertyView* pages = studio->propertyView();
        for (const char* group : {"Transform", "Property", "Fill"}) {
            SCOPED_TRACE(group);
            ASSERT_NE(pages->group(group), nullptr);
            EXPECT_TRUE(pages->group(group)->isVisibleTo(pages));
        }

        // A double click on the text (at full size, away from the handles in its middle) edits it
        // on the canvas; the operator types the name in.
        GraphicsView* view = studio->graphicsView();
        const QRectF text = subtitle->sceneBoundingRect();
        view->setFitZoom(false);
        view->setZoom(100);
        view->centerOn(text.center());
        const QPoint on = view->mapFromScene(QPointF(text.left() + text.width() / 10, text.center().y()));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, on);
        ASSERT_TRUE(apptest::waitUntil([&] { return subtitle->textInteractionFlags() == Qt::TextEditorInteraction; }))
            << "the subtitle is edited";
        EXPECT_EQ(view->toolType(), ToolText);
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(view, kNewText);
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_EQ(subtitle->toPlainText(), kNewText);
        const QDateTime before = QFileInfo(title).lastModified();
        apptest::typeShortcut(studio.get(), Qt::Key_S);
        ASSERT_TRUE(apptest::waitUntil([&] { return QFileInfo(title).lastModified() != before; }, 10000))
            << "the Save key writes the title";
        studio.reset();
    }

    open(25.0, {title});
    GfxListWidget* browser = shownBrowser();
    ASSERT_NE(browser, nullptr);
    QListWidget* list = browser->listWidget();
    ASSERT_EQ(list->count(), 1);
    const QPoint entry = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, entry);
    ASSERT_TRUE(apptest::waitUntil([&] { return dynamic_cast<Kinet*>(slot(LayoutType::Me, 0)->media()); }))
        << "the title plays in M/E 1";

    // The studio here edits only what it made: a double click says so instead of opening nothing,
    // and so does the gear of M/E 1's tile in the switcher view, with the same words.
    QString told;
    studiotest::answerBox(&told);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, entry);
    EXPECT_TRUE(apptest::waitUntil([&] { return !told.isEmpty(); }, 5000)) << "a word why";
    EXPECT_TRUE(told.contains("Title-LowerThird.ksprj")) << qPrintable(told);
    EXPECT_FALSE(manager.studio()->isVisible());

    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view, 300)) << "the switcher view shows its tiles";
    auto* tiles = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(tiles, nullptr);
    NormalItem* tile = tiles->item(LayoutType::Me, 0);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return !tile->gearRect().isEmpty(); }));
    QString toldByTile;
    studiotest::answerBox(&toldByTile);
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    EXPECT_TRUE(apptest::waitUntil([&] { return !toldByTile.isEmpty(); }, 5000)) << "the tile's gear says why";
    EXPECT_EQ(toldByTile.toStdString(), told.toStdString());
    EXPECT_FALSE(manager.studio()->isVisible());

    // Its texts are the panel's rows, the subtitle as typed.
    QStringList rows;
    for (TextItem* item : browser->findChildren<TextItem*>())
        rows << item->form()->name->text() + "=" + item->form()->lineEdit->text();
    rows.sort();
    EXPECT_EQ(rows.join(",").toStdString(), ("Subtitle=" + kNewText + ",Title=Title").toStdString());

    // On program the new name is on its bar.
    toProgram("M/E 1");
    // "Subtitle" at 40 points is some 6 % of the picture wide; the name is three times that.
    QRect seen;
    EXPECT_TRUE(programShows([&](const QImage& picture) {
        seen = whiteIn(picture, picture.height() * 905 / 1080, picture.height() * 955 / 1080);
        return seen.width() > picture.width() / 8;
    })) << "white text from " << seen.left() << " to " << seen.right();
}

// A virtual studio's wall takes a stop on its gradient from a double click with the gradient
// tool, as a drawn shape does, and the tool stays.
TEST_F(ShippedContents, AVirtualStudiosWallTakesAGradientStopFromTheGradientTool)
{
    ASSERT_NO_FATAL_FAILURE(openInStudio(manager.contentsSettings()->virtualStudiosPath + "/Studio-Wall.ksprj"));
    auto* wall = dynamic_cast<ShapeEditor*>(scene()->findChildAlias("Wall"));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(layerRows(layers).join(",").toStdString(), "Screen,Wall");
    ASSERT_NO_FATAL_FAILURE(clickRow(wall));
    ASSERT_EQ(wall->fill().type, FillStyle::Linear);
    ASSERT_EQ(wall->fill().stops.size(), 2);

    GraphicsView* view = studio->graphicsView();
    view->setSelectTool(ToolEditGradient);
    ASSERT_EQ(view->toolType(), ToolEditGradient);
    // On the gradient's line, below the screen in front of the wall.
    const FillStyle fill = wall->fill();
    const QRectF base = wall->baseRect();
    const QPointF from(base.left() + fill.linearStart.x() * base.width(), base.top() + fill.linearStart.y() * base.height());
    const QPointF to(base.left() + fill.linearEnd.x() * base.width(), base.top() + fill.linearEnd.y() * base.height());
    const QPoint on = view->mapFromScene(wall->mapToScene(from + (to - from) * 0.92));
    QTest::mouseMove(view->viewport(), on);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(view->toolType(), ToolEditGradient) << "the tool stays";
    EXPECT_EQ(wall->fill().stops.size(), 3) << "a stop where the double click was";
}

// A shipped text presented as the operator clicks its row: every label of the shown pages is
// whole, the style buttons show a picture and say what they do, and their checked states, like
// the Fill swatch, are those of the text as it is drawn (the subtitle is centred and white).
TEST_F(ShippedContents, AShippedTextsPagesShowWholeLabelsAndTheTextAsItIsDrawn)
{
    ASSERT_NO_FATAL_FAILURE(openInStudio(manager.contentsSettings()->titlesPath + "/Title-LowerThird.ksprj"));
    for (const char* alias : {"Subtitle", "Title"}) {
        SCOPED_TRACE(alias);
        auto* text = dynamic_cast<TextEditor*>(scene()->findChildAlias(alias));
        ASSERT_NE(text, nullptr);
        const Text value = text->text();
        ASSERT_FALSE(value.lines.isEmpty());
        const Text::Line& line = value.lines.first();
        ASSERT_FALSE(line.formats.isEmpty());
        const Text::CharFormat& drawn = line.formats.first();
        EXPECT_EQ(drawn.fill.color, QColor(Qt::white)) << "the text is drawn white";
        ASSERT_NO_FATAL_FAILURE(clickRow(text));
        PropertyView* pages = studio->propertyView();
        ASSERT_TRUE(apptest::waitUntil([&] {
            auto* font = pages->findChild<FontProperty*>();
            return font && font->isVisible() && font->width() > 100;
        }));

        for (QLabel* label : pages->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            EXPECT_GE(label->width(), label->sizeHint().width())
                << "\"" << label->text().toStdString() << "\" in " << label->parentWidget()->objectName().toStdString();
        }

        auto* font = pages->findChild<FontProperty*>();
        const std::vector<apptest::StyleButton> buttons = apptest::styleButtonsOf(font, drawn, line.alignment);
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.button->objectName().toStdString());
            EXPECT_FALSE(b.button->icon().isNull()) << "a picture on the button";
            EXPECT_FALSE(b.button->toolTip().isEmpty()) << "a tip saying what it does";
            EXPECT_EQ(b.button->isChecked(), b.checked);
            // The picture is on the shown button: some of its middle differs from its edge.
            const QImage shot = ImageOps::converted(b.button->grab().toImage(), QImage::Format_RGB32);
            const QRgb edge = shot.pixel(3, shot.height() / 2);
            int differing = 0;
            for (int y = shot.height() / 4; y < shot.height() * 3 / 4; ++y)
                for (int x = shot.width() / 4; x < shot.width() * 3 / 4; ++x)
                    differing += std::abs(qGray(shot.pixel(x, y)) - qGray(edge)) > 40;
            EXPECT_GT(differing, 8) << "not a blank square";
        }
        if (QByteArray(alias) == "Subtitle") {
            EXPECT_TRUE(font->buttonAlignCenter->isChecked()) << "the subtitle is centred";
        }

        auto* fill = pages->findChild<FillUi*>();
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->form().solidColor->color().name().toStdString(), drawn.fill.color.name().toStdString())
            << "the swatch is the colour the text is drawn in, the object's being "
            << text->fill().color.name().toStdString();
    }
}


// The shipped clock title on program at a project size: at the time of day with the widest text
// of its format (measured with the clock's own font), the whole text is on the picture, clear of
// its right edge, and inside its bar, whose colour is seen all round it.
class ShippedClock : public ShippedContents, public ::testing::WithParamInterface<QSize> {};

TEST_P(ShippedClock, TheWidestTimeOfItsFormatShowsWholeInItsBarOnProgram)
{
    // Kept for the program's life: the clock reads it until the program has gone.
    static StandingClock wall;
    const QSize canvas = GetParam();
    const QString title = manager.contentsSettings()->titlesPath + "/Title-Clock.ksprj";
    open(25.0, {}, canvas);
    Kinet* played = sceneInSlot(0, title);
    ASSERT_NE(played, nullptr);
    KStudio::ClockEditor* clock = nullptr;
    KStudio::BaseEditor* bar = nullptr;
    ASSERT_TRUE(apptest::waitUntil([&] {
        KStudio::SceneManager* document = played->sceneManager();
        KStudio::SceneEditor* shown = document ? document->currentScene() : nullptr;
        clock = shown ? dynamic_cast<KStudio::ClockEditor*>(shown->findChildAlias("Clock")) : nullptr;
        bar = shown ? dynamic_cast<KStudio::BaseEditor*>(shown->findChildAlias("Bar")) : nullptr;
        return clock && bar;
    })) << "the title has its clock on its bar";

    const QFontMetricsF metrics(clock->font(), KStudio::measuringDevice());
    QTime widest(0, 0);
    qreal width = 0;
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const QTime at = QTime(0, 0).addSecs(minute * 60);
        const qreal w = metrics.horizontalAdvance(at.toString(clock->formatType()));
        if (w > width) {
            width = w;
            widest = at;
        }
    }
    {
        QMutexLocker lock(engine->canvasChangeMutex());
        wall.set(widest);
        clock->setClock(&wall);
    }
    const QString text = widest.toString(clock->formatType());
    EXPECT_EQ(clock->currentText(), text);

    // The clock's line on the canvas, from its position to the right edge (its rectangle is
    // centred on its position's height and starts there), and the bar's place.
    const QRectF line(clock->position().x() - 4, clock->position().y() - metrics.height() / 2, canvas.width(),
                      metrics.height());
    const QRectF barAt = bar->sceneBoundingRect();

    toProgram("M/E 1");
    QRect seen, barSeen;
    double expected = 0;
    const auto scaled = [&](const QRectF& r, const QImage& picture) {
        const double sx = double(picture.width()) / canvas.width(), sy = double(picture.height()) / canvas.height();
        return QRect(int(r.x() * sx), int(r.y() * sy), int(r.width() * sx) + 1, int(r.height() * sy) + 1);
    };
    const bool whole = programShows([&](const QImage& picture) {
        seen = lightIn(picture, scaled(line, picture));
        // The bar's blue, looked for a little beyond its place.
        barSeen = barIn(picture, scaled(barAt, picture).adjusted(-3, -3, 3, 3));
        expected = width * picture.width() / canvas.width();
        // At the smallest sizes the text is a few pixels high and its thin end strokes light
        // fewer pixels: about four fifths of its width is seen lit there (31 of 38 at 640x360).
        return seen.width() >= expected * 0.75 && seen.right() < picture.width() - 1 - picture.width() / 100 &&
               barSeen.contains(seen.adjusted(-1, -1, 1, 1));
    });
    const auto box = [](const QRect& r) {
        return QString("%1..%2 x %3..%4").arg(r.left()).arg(r.right()).arg(r.top()).arg(r.bottom()).toStdString();
    };
    EXPECT_TRUE(whole) << qPrintable(text) << " at " << canvas.width() << "x" << canvas.height() << ": white "
                       << box(seen) << ", " << expected << " wide expected; bar " << box(barSeen);
}

// The smallest size the project dialog offers, the 720-wide ones (standard and upright) and the
// high-definition ones.
INSTANTIATE_TEST_SUITE_P(ProjectSizes, ShippedClock,
                         ::testing::Values(QSize(640, 360), QSize(720, 480), QSize(720, 576), QSize(720, 1280),
                                           QSize(1280, 720), QSize(1920, 1080)),
                         [](const ::testing::TestParamInfo<QSize>& size) {
                             return QString("W%1x%2").arg(size.param.width()).arg(size.param.height()).toStdString();
                         });
