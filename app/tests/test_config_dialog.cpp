// The input configuration dialog in the running program: opened by the gear of a tile, driven
// with the mouse and keys, and what the engine then does with the slot's picture (turned,
// cropped, brightened, read back from the program tile), its transport and marks, its title
// and its saved effect settings.
#include "app/config/MarkerSlider.h"
#include "app/inputs/NotifycationManager.h"
#include "app/config/delay/OutputDelaySlider.h"
#include "app/config/pages/CameraConfig.h"
#include "app/config/MediaInfoWidget.h"
#include "app/config/effects/Collapsible.h"
#include "app/config/effects/EffectRows.h"
#include "app/config/effects/EffectWidget.h"
#include "app/config/pages/MediaConfig.h"
#include "app/config/preview/PreviewItem.h"
#include "app/config/preview/PreviewWidget.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/media/MediaListWidget.h"
#include "app/media/MediaSlider.h"
#include "app/tests/ConfigDialogFixture.h"
#include "libcommon/timing/Timecode.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/RangeSlider.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QComboBox>
#include <cmath>
#include <QScopeGuard>
#include <QGraphicsSceneMouseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

using apptest::waitUntil;
using configtest::ConfigDialogTest;
using configtest::kH;
using configtest::kW;

namespace {

// The program tile's picture (inside its frame, below nothing), as the view composed it.
QImage programPicture(RenderViewGL* view)
{
    // Other renderers have no program rectangle to cut out here, so they yield a null image. The
    // helpers below read that as a picture that does not match yet.
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    if (!renderer)
        return QImage();
    const QImage shot = view->grabPicture(2000);
    if (shot.isNull())
        return shot;
    // The grab can have more pixels than the widget has logical units, while programRect is in
    // widget units. With a ratio of 2, a tile at x = 100 starts at pixel 200 of the grab.
    const double ratio = double(shot.width()) / view->width();
    const QRectF p = QRectF(renderer->programRect());
    // Two pixels are left out on each side, hence 4 off the width and height, so the tile's frame
    // does not colour samples near the edge or the mean level.
    return shot.copy(QRect(int(p.x() * ratio) + 2, int(p.y() * ratio) + 2, int(p.width() * ratio) - 4,
                           int(p.height() * ratio) - 4));
}

// The quadrant colour at a point given as fractions of the picture (r g b w; k for black or the
// grey checkerboard around a picture; ? for anything else).
char colourAt(const QImage& image, double fx, double fy)
{
    // A missing picture gives '?', which matches none of the letters the tests expect, so a failed
    // grab cannot pass as a colour.
    if (image.isNull())
        return '?';
    // Scaling by width - 1 and height - 1 keeps the fractions 0.0 to 1.0 inside the image: 1.0 is
    // the last pixel, not one past it.
    const QColor c = image.pixelColor(int(fx * (image.width() - 1)), int(fy * (image.height() - 1)));
    const int r = c.red(), g = c.green(), b = c.blue();
    const int hi = qMax(r, qMax(g, b)), lo = qMin(r, qMin(g, b));
    // White needs its darkest channel above 180, so (200, 190, 185) counts although the decoded
    // video is not pure white.
    if (lo > 180)
        return 'w';
    // Grey means channels less than 30 apart and none reaching 150. A lighter grey such as (170,
    // 170, 170) is neither 'k' nor 'w' and ends as '?'.
    if (hi - lo < 30 && hi < 150)
        return 'k'; // black, or the checkerboard around the picture
    // A colour must lead both other channels by more than 80: (200, 60, 50) is 'r', but (200, 150,
    // 40) leads by just 50 and falls through to '?'.
    if (r - qMax(g, b) > 80)
        return 'r';
    if (g - qMax(r, b) > 80)
        return 'g';
    if (b - qMax(r, g) > 80)
        return 'b';
    return '?';
}

// Waits until the program shows the colours expected at the sample points.
bool programShows(RenderViewGL* view, const QVector<QPair<QPointF, char>>& samples, QString* seen)
{
    // The picture is grabbed anew on each poll, because a change in a slot reaches the program
    // some frames later. One grab straight after a click could still show the old state.
    return waitUntil([&] {
        const QImage picture = programPicture(view);
        QString got;
        // Starting from the null check keeps a failed grab from counting as a match, even with an
        // empty sample list.
        bool all = !picture.isNull();
        for (const auto& s : samples) {
            // The loop goes on after a mismatch, so the text in seen covers every sample and not
            // just those up to the first wrong one.
            const char c = colourAt(picture, s.first.x(), s.first.y());
            got += QLatin1Char(c);
            // The raw values are added only for a real picture, since a null image has no pixel to
            // read.
            if (!picture.isNull()) {
                const QColor rgb = picture.pixelColor(int(s.first.x() * (picture.width() - 1)),
                                                      int(s.first.y() * (picture.height() - 1)));
                got += QString("(%1,%2,%3) ").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue());
            }
            all = all && c == s.second;
        }
        *seen = got;
        // seen is overwritten on each poll, so after a timeout it describes the last picture
        // tried, which is what the failure message prints.
        return all;
    }, 10000);
}

// Averages red + green + blue over every third pixel of every third row. The result runs from 0 to
// 765, not 255, so callers compare it as a ratio to an earlier level.
double meanLevel(const QImage& image)
{
    // The negative value lies below every real level, so a failed grab cannot satisfy a "brighter
    // than" check against a positive baseline.
    if (image.isNull())
        return -1.0;
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            const QColor c = image.pixelColor(x, y);
            sum += c.red() + c.green() + c.blue();
            ++n;
        }
    return n ? sum / n : -1.0;
}

// A mouse move with the left button held, as a drag delivers it.
void dragTo(QWidget* widget, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A move has no button that caused it, hence NoButton, while the buttons argument tells the
    // handler that the left one is still down. sendEvent returns after the handler has run, so the
    // caller can check results at once.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &move);
}

// Source pixels of the preview's picture to the preview's viewport.
QPoint viewportPoint(PreviewWidget* preview, const QPointF& sourcePixel)
{
    // Goes from item to scene to viewport. The result depends on the view's current scale, so
    // callers wait until the scene has the clip's size before using it.
    return preview->mapFromScene(preview->previewItem()->mapToScene(sourcePixel));
}

} // namespace

// Works on the modal dialog from inside a callback, then reads the project's saved effects once
// the dialog has closed. The program picture's mean level before the change is the yardstick for
// the brightness.
TEST_F(ConfigDialogTest, AnEffectsEyeShowsItsStateAndAValueDraggedOnAnOffEffectSwitchesItOn)
{
    ASSERT_TRUE(clipInSlot(0, 10.0));
    ModelManager::instance()->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CLIP 1"));
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    // A level measured during the fade from black would be too low, and the later "brighter" check
    // could then pass from the fade alone.
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; }, 10000));
    const double plainLevel = meanLevel(programPicture(view));
    ASSERT_GT(plainLevel, 0.0);

    // The dialog as the window opens it (the effects are stored when it closes).
    bool ran = false;
    // The callback must be set up before showConfig below, as the checks run while that call has
    // the dialog open. The ran flag proves afterwards that they ran at all.
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        // A failed ASSERT returns from this lambda only. The guard still closes the dialog then,
        // so the modal call can return and the test can end.
        auto finish = qScopeGuard([&] { modal->close(); });
        ASSERT_EQ(modal, dialog);
        EffectWidget* effects = dialog->form()->mediaConfig->form()->effectWidget;
        ASSERT_EQ(effects->editors().size(), 3);
        Collapsible* brightness = effects->editors().first();
        ASSERT_EQ(brightness->model()->effectName(), "BrightnessContrast");
        EXPECT_FALSE(brightness->model()->isEnabled()) << "a new source's effects start off";
        QToolButton* eye = brightness->form().enabledBtn;
        const QSize size(16, 16);
        const QImage open = QIcon(":/resources/appicons/eye.png").pixmap(size).toImage();
        const QImage crossed = QIcon(":/resources/appicons/invisible.png").pixmap(size).toImage();
        // If the resources were missing, both images would be null and equal, and the icon checks
        // below would prove nothing.
        ASSERT_NE(open, crossed);
        // Renders the icon in the state that belongs to the button's check mark, at the same size
        // as the two references, so the images can be compared pixel for pixel.
        const auto shown = [&] { return eye->icon().pixmap(size, QIcon::Normal, eye->isChecked() ? QIcon::On : QIcon::Off).toImage(); };
        EXPECT_FALSE(eye->isChecked());
        EXPECT_EQ(shown(), crossed) << "the eye of an effect that is off is crossed out";
        QTest::mouseClick(eye, Qt::LeftButton);
        EXPECT_TRUE(brightness->model()->isEnabled());
        EXPECT_EQ(shown(), open);
        QTest::mouseClick(eye, Qt::LeftButton);
        EXPECT_FALSE(brightness->model()->isEnabled());
        EXPECT_EQ(shown(), crossed);

        // The operator unfolds Brightness and clicks its slider high, the eye untouched.
        QTest::mouseClick(brightness->form().collapseBtn, Qt::LeftButton);
        auto* row = qobject_cast<DoublValue*>(brightness->row("Brightness"));
        ASSERT_NE(row, nullptr);
        // The slider has no usable width until the section is unfolded and laid out, and the click
        // position below is computed from that width.
        ASSERT_TRUE(waitUntil([&] { return row->slider->isVisible() && row->slider->width() > 20; }));
        // Clicks at six tenths of the width: on a slider 200 pixels wide that is x = 120.
        QTest::mouseClick(row->slider, Qt::LeftButton, Qt::NoModifier,
                          QPoint(row->slider->width() * 6 / 10, row->slider->height() / 2));
        EXPECT_GT(brightness->model()->values().first().value, 10.0);
        // The eye was clicked twice above and so is off again. It is the value change itself that
        // has to switch the effect on here.
        EXPECT_TRUE(brightness->model()->isEnabled()) << "the changed effect is switched on";
        EXPECT_TRUE(eye->isChecked());
        EXPECT_EQ(shown(), open);
        // With a plain level of 300 the picture must exceed 345. The 15 % margin keeps small
        // differences between frames from passing as a lift.
        EXPECT_TRUE(waitUntil([&] { return meanLevel(programPicture(view)) > plainLevel * 1.15; }, 10000))
            << "the program picture is lifted";
    });
    window->showConfig(LayoutType::Clip, 0, 0);
    ASSERT_TRUE(ran);
    // Saved effects are looked up by slot title first and then by the path of the source, so the
    // entry belongs to this clip in this slot.
    const QJsonObject saved = savedEffects("CLIP 1").value(folder.path() + "/clip0.mp4").toObject();
    EXPECT_TRUE(saved.value("BrightnessContrast").toObject().value("Enable").toBool()) << "and kept on";
    // A key that is absent reads as false too, so this holds whether the untouched effect was
    // stored as off or not stored.
    EXPECT_FALSE(saved.value("HueSaturation").toObject().value("Enable").toBool()) << "the others stay as they were";
}

// The steps build on each other: the brightness is measured against the cropped picture, and the
// turn is checked on the cropped, brightened one. Changing their order means choosing new sample
// points and a new baseline.
TEST_F(ConfigDialogTest, TheClipTilesGearOpensItsDialogAndTheProgramShowsTheCropBrightnessAndTurn)
{
    ASSERT_TRUE(clipInSlot(0, 10.0));
    ModelManager* model = ModelManager::instance();
    model->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CLIP 1"));
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; }, 10000)) << "the fade from black ends";
    QString seen;
    const QVector<QPair<QPointF, char>> upright{
        {{0.25, 0.25}, 'r'}, {{0.75, 0.25}, 'g'}, {{0.25, 0.75}, 'b'}, {{0.75, 0.75}, 'w'}};
    // Confirms the four quadrants before anything is changed, so a later mismatch comes from the
    // dialog's steps and not from a clip that was never on the program.
    ASSERT_TRUE(programShows(view, upright, &seen)) << qPrintable(seen);

    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Clip, 0);
    ASSERT_NE(tile, nullptr);
    // The click further down goes to the centre of this rectangle, which means nothing while it is
    // empty.
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));

    bool ran = false;
    // Set up before the gear is clicked, because the dialog opens in answer to that click.
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        auto finish = qScopeGuard([&] { modal->close(); });
        ASSERT_EQ(modal, dialog);
        Ui_ConfigDialog* ui = dialog->form();
        EXPECT_EQ(dialog->windowTitle(), "CLIP 1");
        EXPECT_EQ(ui->stackedWidget->currentWidget(), static_cast<QWidget*>(ui->mediaConfig));
        EXPECT_TRUE(ui->playContainer->isVisible());
        EXPECT_TRUE(ui->markerSlider->isVisible());
        EXPECT_FALSE(ui->delaySlider->isVisible());
        EXPECT_EQ(ui->mediaInfo->resolutionLabel()->text(), "320 x 180");

        // Crop: the right-middle handle dragged to the middle of the picture.
        PreviewWidget* preview = ui->graphicsView;
        // Both conditions matter: the scene must have the clip's size for source pixels to map to
        // the right viewport points, and the picture must have been drawn at least once.
        ASSERT_TRUE(waitUntil([&] {
            return preview->scene()->sceneRect().size() == QSizeF(kW, kH) &&
                   preview->previewItem()->paintedPictures() > 0;
        }, 10000)) << "the preview draws the clip";
        preview->previewItem()->setMedia(slot(LayoutType::Clip, 0));
        const QPoint from = viewportPoint(preview, preview->previewItem()->handle(3).center());
        const QPoint to = viewportPoint(preview, QPointF(kW / 2, kH / 2));
        QTest::mousePress(preview->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // The drag goes through the halfway point first, so the handle receives more than one move
        // between press and release.
        dragTo(preview->viewport(), (from + to) / 2);
        dragTo(preview->viewport(), to);
        QTest::mouseRelease(preview->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        // The rectangle is used as four margins, not as an area: right() is the number of pixels
        // cut from the right side, here half the width.
        const QRect margins = slot(LayoutType::Clip, 0)->crop();
        EXPECT_EQ(margins.left(), 0);
        // Viewport points are whole pixels of a scaled preview, so the drop can land a few source
        // pixels beside the exact middle.
        EXPECT_NEAR(margins.right(), kW / 2, 3);
        // Half of a 16:9 picture, fitted by height, fills the span from 0.25 to 0.75 of the width.
        // So 0.95 falls on the empty side, and 0.5 shows the middle of the left half, red above
        // blue.
        EXPECT_TRUE(programShows(view, {{{0.95, 0.25}, 'k'}, {{0.5, 0.25}, 'r'}, {{0.5, 0.75}, 'b'}}, &seen))
            << "only the left half, fitted: " << qPrintable(seen);
        // Measured anew after the crop, since the empty sides change the mean and the level of the
        // full picture would no longer be a fair baseline.
        const double croppedLevel = meanLevel(programPicture(view));

        // Brightness: the effect switched on and its slider clicked high.
        EffectWidget* effects = ui->mediaConfig->form()->effectWidget;
        ASSERT_EQ(effects->editors().size(), 3);
        Collapsible* brightness = effects->editors().first();
        EXPECT_EQ(brightness->model()->effectName(), "BrightnessContrast");
        QTest::mouseClick(brightness->form().collapseBtn, Qt::LeftButton);
        ASSERT_TRUE(brightness->isExpanded());
        QTest::mouseClick(brightness->form().enabledBtn, Qt::LeftButton);
        EXPECT_TRUE(brightness->model()->isEnabled());
        auto* row = qobject_cast<DoublValue*>(brightness->row("Brightness"));
        ASSERT_NE(row, nullptr);
        // The section was just unfolded, so the slider may still lack its final width when the
        // click position is computed.
        ASSERT_TRUE(waitUntil([&] { return row->slider->isVisible() && row->slider->width() > 20; }));
        QTest::mouseClick(row->slider, Qt::LeftButton, Qt::NoModifier,
                          QPoint(row->slider->width() * 6 / 10, row->slider->height() / 2));
        const double level = brightness->model()->values().first().value;
        EXPECT_GT(level, 10.0);
        EXPECT_EQ(level, std::floor(level)) << "whole steps";
        EXPECT_TRUE(waitUntil([&] { return meanLevel(programPicture(view)) > croppedLevel * 1.15; }, 10000))
            << "the program picture is lifted";

        // Rotation by keys: 90 turns the (cropped, brightened) picture a quarter clockwise.
        ui->rotate->setFocus();
        // One step down from the first entry selects "90" at index 1. The slot holds the same
        // number, counted in quarter turns.
        QTest::keyClick(ui->rotate, Qt::Key_Down);
        EXPECT_EQ(ui->rotate->currentText(), "90");
        EXPECT_EQ(slot(LayoutType::Clip, 0)->rotate(), 1);
        // A clockwise quarter turn brings the top to the right and the bottom to the left. The two
        // samples sit close to either side of the centre, so they hit the turned picture whatever
        // width it is fitted to.
        EXPECT_TRUE(programShows(view, {{{0.42, 0.5}, 'b'}, {{0.58, 0.5}, 'r'}}, &seen))
            << "the left half turned clockwise: its red top on the right, " << qPrintable(seen);

        QTest::mouseClick(ui->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    // Waits for both, as the dialog may open after the mouse release has returned: ran alone could
    // be true with the dialog still up, and a hidden dialog alone could be one that has not opened
    // yet.
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 30000));

    // What the project keeps for the clip.
    const QJsonObject entry = savedEffects("CLIP 1").value(folder.path() + "/clip0.mp4").toObject();
    // Without this check a wrong key would show up as a series of zero values below instead of one
    // clear failure.
    ASSERT_FALSE(entry.isEmpty()) << "the clip's effect entry";
    EXPECT_EQ(entry.value("Rotate").toInt(), 1);
    EXPECT_NEAR(entry.value("Crop").toObject().value("Right").toInt(), kW / 2, 3);
    const QJsonObject saved = entry.value("BrightnessContrast").toObject();
    EXPECT_TRUE(saved.value("Enable").toBool());
    EXPECT_GT(saved.value("Brightness").toDouble(), 10.0);
}

TEST(ConfigDialogChoices, DeinterlaceNamesFollowTheOutputRate)
{
    const QStringList low{"None", "Discard", "Blend"};
    const QStringList high{"None", "Bob", "Linear"};
    for (double rate : {23.976, 25.0, 29.97, 30.0})
        EXPECT_EQ(ConfigDialog::deinterlaceChoices(rate), low) << rate;
    // The limit lies just above 30: a rate of 30.0 still gets the first list, while 30.01 gets the
    // second.
    for (double rate : {30.01, 50.0, 59.94, 60.0})
        EXPECT_EQ(ConfigDialog::deinterlaceChoices(rate), high) << rate;
}

// The dialog is shown without a modal loop, so the test drives it directly. Sliders count frames
// and the clip keeps its marks in seconds, so the checks convert at 25 frames a second.
TEST_F(ConfigDialogTest, ClipTransportJumpsPauseAndMarksAreFramesOfTheClip)
{
    ASSERT_TRUE(clipInSlot(0, 10.0));
    MediaGroup* clip = slot(LayoutType::Clip, 0);
    dialog->setLayoutType(LayoutType::Clip, 0, 0);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    Ui_ConfigDialog* ui = dialog->form();
    ModelManager* model = ModelManager::instance();
    const auto playValue = [&] { return model->variant(CommandType::MediaPlay, LayoutType::Clip, 0)->strValue; };
    RangeSlider* marker = ui->markerSlider->slider();
    // The media browser has its own slider for the same slot. Position and marks must agree
    // between it and the dialog's marker slider, which is why both are read after each action.
    RangeSlider* browser = window->mediaPositionSlider(LayoutType::Clip, 0);
    ASSERT_NE(browser, nullptr);
    // The range arrives after the clip has been opened, and the jumps below depend on it.
    ASSERT_TRUE(waitUntil([&] { return browser->maximum() == 250; })) << "10 s at 25 frames";
    EXPECT_EQ(marker->minimum(), 0);
    EXPECT_EQ(marker->maximum(), 250);
    EXPECT_EQ(marker->minimumValue(), 0) << "no marks: the handles at both ends";
    EXPECT_EQ(marker->maximumValue(), 250);

    // Play, then every jump pauses and unchecks play.
    QTest::mouseClick(ui->play, Qt::LeftButton);
    EXPECT_TRUE(ui->play->isChecked());
    EXPECT_EQ(playValue(), "1");
    QTest::mouseClick(ui->endFrame, Qt::LeftButton);
    EXPECT_EQ(browser->mainValue(), 250) << "no mark out: the rounded duration";
    EXPECT_EQ(marker->mainValue(), 250);
    EXPECT_FALSE(ui->play->isChecked());
    EXPECT_EQ(playValue(), "0");
    QTest::mouseClick(ui->nextFrame, Qt::LeftButton);
    EXPECT_EQ(browser->mainValue(), 250) << "not past the end";
    QTest::mouseClick(ui->startFrame, Qt::LeftButton);
    EXPECT_EQ(browser->mainValue(), 0);
    QTest::mouseClick(ui->previousFrame, Qt::LeftButton);
    EXPECT_EQ(browser->mainValue(), 0) << "not before the start";
    QTest::mouseClick(ui->nextFrame, Qt::LeftButton);
    EXPECT_EQ(browser->mainValue(), 1);

    // Marks of 2.0 and 8.0 s are frames 50 and 200; start and end jump to them.
    clip->setMarkIn(2.0);
    // The marks are set on the clip itself, behind the dialog's back, so the initLayout call that
    // follows is what brings them into the slider.
    clip->setMarkOut(8.0);
    ui->markerSlider->initLayout(LayoutType::Clip, 0);
    EXPECT_EQ(marker->minimumValue(), 50);
    EXPECT_EQ(marker->maximumValue(), 200);
    QTest::mouseClick(ui->startFrame, Qt::LeftButton);
    EXPECT_EQ(browser->mainValue(), 50);
    QTest::mouseClick(ui->endFrame, Qt::LeftButton);
    EXPECT_EQ(browser->mainValue(), 200);

    // The mark-out handle dragged to frame 100: 4.0 s in the clip, the browser's handle follows.
    QTest::mouseClick(ui->startFrame, Qt::LeftButton);
    // Asks the style where it draws the handle for a given frame. initFrom fills in just the
    // general widget state, so range, position and orientation are set by hand; leaving them out
    // would give a rectangle for another position.
    const auto handleAt = [&](int value) {
        QStyleOptionSlider option;
        option.initFrom(marker);
        option.orientation = Qt::Horizontal;
        option.minimum = marker->minimum();
        option.maximum = marker->maximum();
        option.sliderPosition = option.sliderValue = value;
        option.subControls = QStyle::SC_All;
        option.state |= QStyle::State_Horizontal;
        return marker->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, marker);
    };
    const QPoint grab = handleAt(200).center();
    QTest::mousePress(marker, Qt::LeftButton, Qt::NoModifier, grab);
    // Makes sure the press took hold of the mark-out handle and not the position or the mark-in
    // handle, since the drag would otherwise test something else.
    ASSERT_TRUE(marker->isMaximumSliderDown());
    // Keeps the height of the grab, so the drag is purely horizontal.
    const QPoint drop(handleAt(100).center().x(), grab.y());
    QMouseEvent drag(QEvent::MouseMove, QPointF(drop), marker->mapToGlobal(drop), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(marker, &drag);
    QTest::mouseRelease(marker, Qt::LeftButton, Qt::NoModifier, drop);
    // One pixel need not be one frame, so the drop may end a frame beside 100.
    EXPECT_NEAR(marker->maximumValue(), 100, 1);
    // Compares with the frame actually reached: frame 100 gives 100 / 25 = 4.0 s, frame 101 gives
    // 4.04 s.
    EXPECT_DOUBLE_EQ(clip->mediaPreset()->positionMark()[1], marker->maximumValue() / 25.0);
    EXPECT_EQ(browser->maximumValue(), marker->maximumValue());
    // The position was sent back to frame 50 before the drag, so a match here means it really
    // moved with the handle.
    EXPECT_EQ(marker->mainValue(), marker->maximumValue()) << "the position follows the mark";

    // Mark out at frame 100 by the button: 4.0 s in the clip, the browser's handle follows.
    browser->setMainValue(100);
    QTest::mouseClick(ui->markOut, Qt::LeftButton);
    EXPECT_EQ(marker->maximumValue(), 100);
    // No pixels are involved this time: the button takes the current position, so frame 100 must
    // give exactly 4.0 s.
    EXPECT_DOUBLE_EQ(clip->mediaPreset()->positionMark()[1], 4.0);
    EXPECT_EQ(browser->maximumValue(), 100);
    EXPECT_EQ(marker->mainValue(), 100);

    // Remaining time at 100 of 250 is frame 163 (150 + 12.5, rounded).
    marker->setRange(0, 250);
    // 250 - 100 leaves 150 frames. The 12.5 added to them is half a second at 25 frames a second,
    // and 162.5 rounds up to 163.
    ui->markerSlider->positionChange(100);
    const Timecode timecode(Timecode::HH_MM_SS, 25.0);
    EXPECT_EQ(ui->markerSlider->remainingTime->text(), "-" + timecode.getTimecodeFromFrames(163));
    EXPECT_EQ(ui->markerSlider->elapsedTime->text(), timecode.getTimecodeFromFrames(100));

    // Linked delays: 120 ms moves both, both stored.
    ui->videoDelaySlider->setValue(120);
    // The link is on from the start, so setting the video slider alone has to carry the audio
    // slider along.
    EXPECT_EQ(ui->audioDelaySlider->value(), 120);
    EXPECT_EQ(clip->mediaPreset()->mediaInfo()->videoDelay, 120);
    EXPECT_EQ(clip->mediaPreset()->mediaInfo()->audioDelay, 120);
    // Read while the dialog is still open: the delays are in the project as soon as they change.
    const QJsonObject delays = savedEffects("CLIP 1").value(folder.path() + "/clip0.mp4").toObject();
    EXPECT_EQ(delays.value("VideoDelay").toInt(), 120);
    EXPECT_EQ(delays.value("AudioDelay").toInt(), 120);

    // A title of nine letters typed is cut at eight, on the slot and its tile.
    QTest::mouseClick(ui->aliasName, Qt::LeftButton);
    // Selecting the old title first lets the typed letters replace it; otherwise they would be
    // added to it and meet the length limit sooner.
    ui->aliasName->selectAll();
    QTest::keyClicks(ui->aliasName, "INTERVIEW");
    EXPECT_EQ(ui->aliasName->text(), "INTERVIE");
    EXPECT_EQ(clip->title(), "INTERVIE");
    auto* tiles = dynamic_cast<NormalRenderer*>(window->renderer()->currentRenderer());
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->item(LayoutType::Clip, 0)->displayName(), "INTERVIE") << "the tile's caption";

    // Deinterlacing by keys at 25 fps: "Blend" is mode 2, stored in the source and the project.
    EXPECT_EQ(ui->deinterlace->itemText(1), "Discard");
    ui->deinterlace->setFocus();
    QTest::keyClick(ui->deinterlace, Qt::Key_Down);
    // The second step reaches index 2, passing "Discard" at index 1. The mode stored is the index
    // in the list, not the name.
    QTest::keyClick(ui->deinterlace, Qt::Key_Down);
    EXPECT_EQ(ui->deinterlace->currentText(), "Blend");
    EXPECT_EQ(clip->mediaPreset()->mediaInfo()->deinterlace, 2);
    EXPECT_EQ(savedEffects("CLIP 1").value(folder.path() + "/clip0.mp4").toObject().value("Deinterlace").toInt(), 2);
}

namespace {

// A camera picture whose source takes video and audio delays, as capture inputs do.
class DelayedCamera : public enginetest::SolidSource {
public:
    DelayedCamera(MediaPreset& preset) : SolidSource(preset, Qt::red, kW, kH) {}
    bool enableVideoDelay() override { return true; }
    bool enableAudioDelay() override { return true; }
    void setVideoDelay(int ms) override { videoMs = ms; }
    void setAudioDelay(int ms) override { audioMs = ms; }
    // -1 stands for "not called yet", so a delay of 0 set by a reset can be told from a setter
    // that was never reached.
    int videoMs = -1;
    int audioMs = -1;
};

} // namespace

// Follows a delay through three places: the control, the source's preset with the project entry,
// and the call on the source itself. After that it checks which notifications make the dialog
// reload.
TEST_F(ConfigDialogTest, LinkedDelaysAreStoredAndAppliedAndTheResetClearsBoth)
{
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaCapture;
    p.videoDevice()->name = "Studio camera";
    SourcePath::set(p, "Studio camera");
    DelayedCamera camera(p);
    MediaGroup* cam = slot(LayoutType::Cam, 0);
    cam->setMedia(&camera);
    // Declared after the camera, so it runs before the camera is destroyed. The slot is then not
    // left pointing at a local object that is gone, even when an ASSERT ends the test early.
    auto detach = qScopeGuard([&] { cam->setMedia(nullptr); });
    dialog->setLayoutType(LayoutType::Cam, 0, 0);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    Ui_ConfigDialog* ui = dialog->form();
    EXPECT_EQ(ui->stackedWidget->currentWidget(), static_cast<QWidget*>(ui->cameraConfig));
    EXPECT_FALSE(ui->playContainer->isVisible());
    EXPECT_FALSE(ui->markerSlider->isVisible());

    // Typed into the video spin box: both delays 120 ms, stored and applied.
    QTest::mouseClick(ui->videoDelaySpin, Qt::LeftButton);
    ui->videoDelaySpin->selectAll();
    QTest::keyClicks(ui->videoDelaySpin, "120");
    // Return commits the typed number. The dialog must stay open on that key, which is checked
    // further down.
    QTest::keyClick(ui->videoDelaySpin, Qt::Key_Return);
    EXPECT_EQ(ui->videoDelaySlider->value(), 120);
    EXPECT_EQ(ui->audioDelaySlider->value(), 120);
    EXPECT_EQ(camera.mediaPreset()->mediaInfo()->videoDelay, 120);
    EXPECT_EQ(camera.mediaPreset()->mediaInfo()->audioDelay, 120);
    // The preset shows that the value was stored, and these two members show that it was also
    // handed to the running source.
    EXPECT_EQ(camera.videoMs, 120);
    EXPECT_EQ(camera.audioMs, 120);
    // A capture device has no file, so its settings are kept under the path set above, the device
    // name.
    const QJsonObject stored = savedEffects("CAM 1").value("Studio camera").toObject();
    EXPECT_EQ(stored.value("VideoDelay").toInt(), 120);
    EXPECT_EQ(stored.value("AudioDelay").toInt(), 120);

    // Unlinked, only the moved one changes; the reset sets its own back to 0.
    QTest::mouseClick(ui->delayLink, Qt::LeftButton);
    EXPECT_FALSE(ui->delayLink->isChecked());
    ui->audioDelaySlider->setValue(300);
    EXPECT_EQ(camera.audioMs, 300);
    // The video delay keeps its 120 while the audio goes to 300, which shows that the link is
    // really off.
    EXPECT_EQ(camera.videoMs, 120);
    QTest::mouseClick(ui->audioDelayReset, Qt::LeftButton);
    EXPECT_EQ(camera.audioMs, 0);
    EXPECT_EQ(ui->videoDelaySlider->value(), 120);
    // Linked again, the reset clears both.
    QTest::mouseClick(ui->delayLink, Qt::LeftButton);
    QTest::mouseClick(ui->videoDelayReset, Qt::LeftButton);
    EXPECT_EQ(camera.videoMs, 0);
    EXPECT_EQ(camera.audioMs, 0);
    EXPECT_EQ(ui->audioDelaySpin->value(), 0);

    // A broadcast about another slot leaves the controls; one about this slot reloads them.
    ui->videoDelaySlider->setValue(40);
    NotifycationManager::instance()->addNotifycation(0, slot(LayoutType::Cam, 1));
    // Lets queued events run, so a reload caused by the notification would have happened before
    // the next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(ui->videoDelaySlider->value(), 40);
    // Written straight into the preset, so the slider still stands at 40. It can show 75 only if
    // the notification made the dialog read the preset again.
    camera.mediaPreset()->mediaInfo()->videoDelay = 75;
    NotifycationManager::instance()->addNotifycation(0, cam);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui->videoDelaySlider->value(), 75);

    // A guest call that reports its participant's name: the title box takes it, cut at eight.
    camera.mediaPreset()->mediaInfo()->kind = EnumType::MediaWebrtc;
    camera.mediaPreset()->mediaInfo()->display = "Anna Guest";
    // Set on the slot and not through the dialog, so the combo box has to pick it up in the
    // reload.
    cam->setRotate(2);
    ASSERT_TRUE(dialog->isVisible()) << "Return in a field does not close the dialog";
    NotifycationManager::instance()->addNotifycation(0, cam);
    QCoreApplication::processEvents();
    // The space counts as a character, so the ten characters of the name are cut to eight.
    EXPECT_EQ(ui->aliasName->text(), "Anna Gue");
    EXPECT_EQ(ui->rotate->currentIndex(), 2) << "the rotation taken from the call";
    // The key is asked from the preset instead of repeating the device name, because the preset's
    // kind has changed since the path was set.
    EXPECT_EQ(savedEffects("CAM 1").value(SourcePath::of(*camera.mediaPreset())).toObject().value("Rotate").toInt(), 2);
    dialog->hide();
}

// The third argument of setLayoutType tells where the dialog was opened from: 1 leads to the PTZ
// tab, 0 to the Input tab. A change through the slot list follows its own rule, tested in the
// second half.
TEST_F(ConfigDialogTest, TheTabFollowsWhereTheDialogWasOpenedFrom)
{
    ASSERT_TRUE(clipInSlot(0, 2.0));
    Ui_ConfigDialog* ui = dialog->form();
    QTabWidget* tabs = ui->cameraConfig->form()->tabWidget;
    PreviewWidget* preview = ui->graphicsView;
    // From the PTZ panel: the PTZ tab with the pad; from a tile: the Input tab.
    dialog->setLayoutType(LayoutType::Cam, 1, 1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(preview->ptzControl().isVisible());
    EXPECT_EQ(dialog->windowTitle(), "CAM 2");
    dialog->setLayoutType(LayoutType::Cam, 1, 0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(preview->ptzControl().isVisible());
    EXPECT_EQ(ui->cameraConfig->inputType()->currentText(), "None") << "an empty CAM slot, not emptied again";
    // A slot kept for a guest call whose guest has not joined shows "Webrtc".
    slot(LayoutType::Cam, 1)->keptPreset.mediaInfo()->kind = EnumType::MediaWebrtc;
    dialog->setLayoutType(LayoutType::Cam, 1, 0);
    EXPECT_EQ(ui->cameraConfig->inputType()->currentText(), "Webrtc");
    // The type shown comes from the kept preset alone; showing it must not create a source in the
    // empty slot.
    EXPECT_EQ(slot(LayoutType::Cam, 1)->media(), nullptr);
    // Puts the slot back to empty, so the steps through the slot list do not meet a reserved guest
    // slot.
    slot(LayoutType::Cam, 1)->keptPreset.mediaInfo()->kind = EnumType::MediaNone;
    // Through the slot list: CAM to CAM keeps the tab, CLIP to CAM shows Effect.
    tabs->setCurrentIndex(1);
    // Looks the entry up by its title, so the test does not depend on the order of the list. The
    // dialog's index counts from zero, so "CAM 3" is 2.
    ui->layoutList->setCurrentIndex(ui->layoutList->findText("CAM 3"));
    EXPECT_EQ(dialog->layoutIndex(), 2);
    // The tab was set to 1 just before the change, so finding 1 here shows it was kept and not
    // reset to the Input tab.
    EXPECT_EQ(tabs->currentIndex(), 1);
    ui->layoutList->setCurrentIndex(ui->layoutList->findText("CLIP 1"));
    EXPECT_EQ(ui->stackedWidget->currentWidget(), static_cast<QWidget*>(ui->mediaConfig));
    EXPECT_FALSE(preview->ptzControl().isVisible()) << "clips have no PTZ pad";
    ui->layoutList->setCurrentIndex(ui->layoutList->findText("CAM 1"));
    EXPECT_EQ(tabs->currentIndex(), 2) << "from a clip to a camera: the Effect tab";
    EXPECT_EQ(ui->stackedWidget->currentWidget(), static_cast<QWidget*>(ui->cameraConfig));
    // isHidden tells whether the list itself was hidden. This test does not show the dialog, so
    // isVisible would be false anyway and prove nothing.
    EXPECT_TRUE(ui->layoutList->isHidden());
}

TEST_F(ConfigDialogTest, MediaInfoShowsTheFileNameElidedInTheMiddleAndTheResolution)
{
    ASSERT_TRUE(clipInSlot(0, 1.0));
    const QString named = folder.path() + "/interview final take.mov";
    // The copy gives the same picture under a name long enough to be shortened. QFile::copy fails
    // if the target exists, so the result is asserted.
    ASSERT_TRUE(QFile::copy(folder.path() + "/clip0.mp4", named));
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaStream;
    SourcePath::set(p, named);
    ASSERT_TRUE(media->setMedia(LayoutType::Clip, 1, &p));
    // The clip is opened in the background. The resolution checked below needs a loaded source, so
    // the test waits for both the media and its texture.
    ASSERT_TRUE(waitUntil([&] { return slot(LayoutType::Clip, 1)->media() && slot(LayoutType::Clip, 1)->texture(); },
                          20000));
    dialog->setLayoutType(LayoutType::Clip, 1, 0);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    MediaInfoWidget* info = dialog->form()->mediaInfo;
    // The name is fitted to the label's width at the time of the call, so it is set again now that
    // the shown dialog has its layout.
    info->initLayout(LayoutType::Clip, 1);
    QLabel* name = info->nameLabel();
    EXPECT_EQ(info->resolutionLabel()->text(), "320 x 180");
    EXPECT_EQ(name->toolTip(), "interview final take.mov") << "the whole file name, no folders";
    const QFontMetrics metrics(name->font());
    // Fonts differ between machines, so the full name is expected only where it fits in 90 % of
    // the label: with 200 pixels it may take up to 180.
    if (metrics.horizontalAdvance("interview final take.mov") <= name->width() * 0.9) {
        EXPECT_EQ(name->text(), "interview final take.mov");
    }
    // A narrow label keeps the start and the end around "...".
    dialog->form()->config->setFixedWidth(200);
    name->setFixedWidth(120);
    // Changing the width alone is not relied on to shorten the text again; this call measures it
    // against the new 120 pixels.
    info->initLayout(LayoutType::Clip, 1);
    // Just the start, the end and the dots are checked, since how many letters remain between them
    // depends on the font.
    EXPECT_TRUE(name->text().startsWith("int")) << qPrintable(name->text());
    EXPECT_TRUE(name->text().endsWith(".mov")) << qPrintable(name->text());
    EXPECT_TRUE(name->text().contains("...")) << qPrintable(name->text());
    // A broadcast for another slot changes nothing; the emptied slot shows nothing.
    NotifycationManager::instance()->addNotifycation(0, slot(LayoutType::Clip, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(name->toolTip(), "interview final take.mov");
    media->setMedia(LayoutType::Clip, 1, nullptr);
    // The labels are cleared in answer to the slot's change, so pending events must run before
    // they are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_TRUE(info->resolutionLabel()->text().isEmpty());
    // Undoes the narrow width of 200 set for the shortened name.
    dialog->form()->config->setFixedWidth(340);
}
