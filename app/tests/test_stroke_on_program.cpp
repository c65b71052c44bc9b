// The transform and stroke pages of the studio opened from the running program on an M/E slot's
// scene: a rectangle turned by 45 degrees in the rotation box and given a solid red stroke in the
// stroke page shows on program and in the recording, decoded by ffmpeg, as a turned red outline
// around its blue face.
#include "app/media/GfxListWidget.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/StrokeUi.h"
#include "app/studio/propertypages/TransformUi.h"
#include "app/tests/SceneProgramFixture.h"
#include "app/tests/StudioTestSupport.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QColorDialog>
#include <QLineEdit>
#include <QTabWidget>

#include <cmath>

using namespace scenetest;
using namespace KStudio;

namespace {

// The orientation of the red pixels' longest axis in degrees (0 along x, positive turning
// toward +y), their count and their centre.
struct RedShape {
    int count = 0;
    QPointF centre;
    // Stays within -90 to 90, since an axis has no head or tail, and remains 0 when no red was
    // found, so read it together with count.
    double axis = 0;
};

// One pass gathers the sums of x, y and their products. These become the variances and covariance
// about the centre, and the direction of greatest spread follows from them.
RedShape redShape(const QImage& image)
{
    RedShape shape;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits leave room for shades changed by video coding but drop weak edge blends:
            // (255, 0, 0) counts, while a half-covered edge over black, about (128, 0, 0), does
            // not.
            if (c.red() > 170 && c.green() < 90 && c.blue() < 90) {
                ++shape.count;
                sx += x;
                sy += y;
                sxx += double(x) * x;
                syy += double(y) * y;
                sxy += double(x) * y;
            }
        }
    // Without this the means below would divide by zero. The caller's minimum count then rejects
    // the empty shape.
    if (!shape.count)
        return shape;
    const double n = shape.count;
    shape.centre = QPointF(sx / n, sy / n);
    const double cxx = sxx / n - shape.centre.x() * shape.centre.x();
    const double cyy = syy / n - shape.centre.y() * shape.centre.y();
    const double cxy = sxy / n - shape.centre.x() * shape.centre.y();
    // The spread repeats every half turn, hence the halving. For pixels along a falling diagonal
    // cxx equals cyy and cxy is positive, so atan2 gives 90 degrees and the axis is 45.
    shape.axis = 0.5 * std::atan2(2 * cxy, cxx - cyy) * 180 / M_PI;
    return shape;
}

// A failed ASSERT here leaves only this helper and not the test, so callers check the resulting
// value themselves.
void typeInto(SpinBox* box, int value)
{
    ASSERT_TRUE(apptest::waitUntil([box] { return box->isVisible() && box->width() > 0; }));
    QTest::qWait(50); // a group just shown gets its place
    QTest::mouseClick(box, Qt::LeftButton);
    auto* edit = box->findChild<QLineEdit*>();
    // The typed digits must replace the old number, not join it: 45 typed after a 0 would read
    // 045.
    edit->selectAll();
    QTest::keyClicks(edit, QString::number(value));
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class StrokeOnProgram : public SceneProgramTest {};

TEST_F(StrokeOnProgram, ATurnedRedOutlineDrawnInTheStudioIsOnProgramAndInTheRecording)
{
    open(25.0, {});
    GfxListWidget* browser = window->gfxListWidget(0);
    ASSERT_NE(browser, nullptr);
    // Tab widgets may be nested, so the walk goes through every ancestor and brings forward the
    // page that holds the browser.
    for (QWidget* w = browser; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(browser))
                    tabs->setCurrentIndex(i);
    ASSERT_TRUE(apptest::waitUntil([&] { return browser->isVisible(); }));
    KinetStudio* studio = manager.studio();
    ASSERT_NE(studio, nullptr);
    // The answer is arranged before the click, because the name is asked for as a result of it.
    studiotest::answerName("Outline");
    QTest::mouseClick(browser->form()->addContents, Qt::LeftButton);
    ASSERT_TRUE(apptest::waitUntil([&] { return studio->isVisible() && studio->sceneManager(); }));
    toProgram("M/E 1");
    SceneEditor* scene = studio->sceneManager()->currentScene();
    ASSERT_NE(scene, nullptr);
    BaseEditor* made = nullptr;
    {
        // The canvas is changed under the engine's mutex, and the inner scope releases it before
        // the waits and clicks that follow.
        QMutexLocker lock(engine->canvasChangeMutex());
        // The rectangle is centred on its own origin, so turning it leaves its centre at (160,
        // 90). Its 2:1 sides matter too: a square spreads equally in all directions and would have
        // no longest axis to measure.
        made = studiotest::addRectangle(studio->sceneManager(), scene, QRectF(-60, -30, 120, 60), QPointF(160, 90));
    }
    // The cast also yields null when made is null, so one check covers both cases.
    auto* box = dynamic_cast<ShapeEditor*>(made);
    ASSERT_NE(box, nullptr);
    scene->getSelection()->clearSelection();
    scene->getSelection()->setSelection(QList<BaseEditor*>{box});
    PropertyView* panel = studio->propertyView();
    studio->form()->propertyTab->setCurrentWidget(panel);
    // The pages edit whatever the panel shows, so this must be the box before anything is typed.
    ASSERT_EQ(panel->lastObject(), box);

    TransformUi* transform = panel->transformPage();
    ASSERT_TRUE(apptest::waitUntil([&] { return transform->rotateZ->isVisible(); }));
    typeInto(transform->rotateZ, 45);
    ASSERT_EQ(transform->rotateZ->value(), 45) << transform->rotateZ->text().toStdString();
    // The page works in degrees and the editor in radians: 45 becomes about 0.785.
    ASSERT_FLOAT_EQ(box->rotate().z(), float(M_PI / 4));

    StrokeUi* stroke = panel->strokePage();
    stroke->strokeType->setFocus();
    // Steps towards entry 1 from either side: one Down from 0, two Ups from 3.
    while (stroke->strokeType->currentIndex() != 1)
        QTest::keyClick(stroke->strokeType, stroke->strokeType->currentIndex() < 1 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_TRUE(apptest::waitUntil([&] { return stroke->solidColor->isVisible(); }));
    apptest::answerNext<QColorDialog>([](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(255, 0, 0));
        dialog->accept();
    });
    QTest::mouseClick(stroke->solidColor, Qt::LeftButton);
    // Waits on the shape's own stroke, not the button, which proves the colour has reached the
    // scene.
    ASSERT_TRUE(apptest::waitUntil([&] { return box->stroke().color == QColor(255, 0, 0); }));
    ASSERT_TRUE(apptest::waitUntil([&] { return stroke->strokeWidth->isVisible(); }));
    typeInto(stroke->strokeWidth, 8);
    ASSERT_EQ(box->stroke().width, 8);

    // A red outline turned by 45 degrees about the middle of the picture, its face not red.
    const auto turnedOutline = [](const QImage& p) {
        const RedShape red = redShape(p);
        const QColor middle = p.pixelColor(p.width() / 2, p.height() / 2);
        // Either diagonal passes, as the sign of the axis is dropped: -43 is 2 off and accepted,
        // while an unturned rectangle at 0 is 45 off. A red-filled shape fails on its middle
        // pixel.
        return red.count > 300 && std::abs(std::abs(red.axis) - 45) < 8 &&
               std::hypot(red.centre.x() - p.width() / 2, red.centre.y() - p.height() / 2) < 6 && middle.red() < 120;
    };
    const auto describe = [](const QImage& p) {
        const RedShape red = redShape(p);
        return QString("%1 red pixels about (%2, %3), axis %4 degrees")
            .arg(red.count)
            .arg(red.centre.x())
            .arg(red.centre.y())
            .arg(red.axis)
            .toStdString();
    };
    // EXPECT lets the recording be checked even if this fails. The message is built only on
    // failure, from a picture fetched at that point.
    EXPECT_TRUE(programShows(turnedOutline)) << "program: " << describe(program());

    const QString recorded = record([] { QTest::qWait(1500); });
    ASSERT_FALSE(recorded.isEmpty());
    const QImage frame = recordedFrame(recorded, 0.5);
    ASSERT_FALSE(frame.isNull());
    // The scene has not been changed since the program check, so the same test applies to the
    // decoded frame.
    EXPECT_TRUE(turnedOutline(frame)) << "recorded: " << describe(frame);
    studio->hide();
}
