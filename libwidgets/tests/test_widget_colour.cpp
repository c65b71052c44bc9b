// The colour editors: stops added, moved and removed with the mouse and the ramp that results,
// the painted bar, opacity rounding, interpolation, and the colour dialogs answered the way a
// user would (live preview, then accept or cancel).

#include "libwidgets/tests/WidgetTestSupport.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/colour/GradientTool.h"

#include <QColorDialog>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A gradient tool in a host window, with a spy that records its ramp changes from the start. The
// members depend on their order: the tool needs the host as parent and the spy needs the tool.
struct Editor {
    QWidget host;
    GradientTool* tool = new GradientTool(&host);
    QSignalSpy ramp{tool, &GradientTool::rampChanged};
    Editor()
    {
        // Contents 200 wide from x 5; the bar spans y 5..28, the handles y 30..45.
        tool->setGeometry(0, 0, 210, 50);
        host.resize(210, 200);
    }
    bool show() { return WidgetTest::showAndWait(&host); }
    // Takes an index in creation order. Ask again after each move, because the handle goes with
    // its stop.
    QPoint handleCentre(int index) const
    {
        return tool->handleGeometry(tool->getRamp().at(index).first).center();
    }
    // Collects the second argument of rampChanged: true opens an undo step, false continues the
    // current one. The tests compare whole lists, so a missing or an extra signal fails too.
    QList<bool> flags() const
    {
        QList<bool> out;
        for (const auto& args : ramp)
            out << args.at(1).toBool();
        return out;
    }
};

TEST(WidgetGradientTool, StopsAreAddedMovedAndRemovedWithTheMouse)
{
    Editor e;
    ASSERT_TRUE(e.show());
    ASSERT_EQ(e.tool->getSliderNum(), 2);

    // A click inside the bar adds a stop there in the ramp's colour at that point.
    QTest::mouseClick(e.tool, Qt::LeftButton, Qt::NoModifier, QPoint(105, 15));
    ColorRamp r = e.tool->getRamp();
    ASSERT_EQ(r.size(), 3);
    // Position is the distance from x 5 over the width of 200: (105 - 5) / 200 is 0.5.
    EXPECT_DOUBLE_EQ(r.at(2).first, 0.5);
    // Halfway between the two default stops a channel is 127.5, so rounding either way is
    // accepted.
    EXPECT_NEAR(r.at(2).second.red(), 128, 1);
    // The new stop goes to the end of the list and becomes the active one.
    EXPECT_EQ(e.tool->getActiveSlider(), 2);
    EXPECT_EQ(e.flags(), (QList<bool>{true}));

    // Dragging its handle moves it; the first move opens an undo step, later ones do not.
    e.ramp.clear();
    QPoint at = e.handleCentre(2);
    QTest::mousePress(e.tool, Qt::LeftButton, Qt::NoModifier, at);
    WidgetTest::sendMove(e.tool, QPoint(135, at.y()));
    // (155 - 5) / 200 is 0.75, the position expected after the release. The later move to 400 is
    // refused rather than clamped, otherwise the stop would end at 1.0.
    WidgetTest::sendMove(e.tool, QPoint(155, at.y()));
    WidgetTest::sendMove(e.tool, QPoint(400, at.y())); // past the end: stays at its last place
    QTest::mouseRelease(e.tool, Qt::LeftButton, Qt::NoModifier, QPoint(400, at.y()));
    r = e.tool->getRamp();
    EXPECT_DOUBLE_EQ(r.at(2).first, 0.75);
    EXPECT_EQ(e.flags(), (QList<bool>{true, false, false}));
    // Stops keep their creation order, not their position order.
    EXPECT_DOUBLE_EQ(r.at(1).first, 1.0);

    // Dragged far below, the handle hides and is removed on release.
    e.ramp.clear();
    at = e.handleCentre(2);
    QTest::mousePress(e.tool, Qt::LeftButton, Qt::NoModifier, at);
    // 60 is just below the tool's 50 pixel height and still keeps the stop; at 120 it is far
    // enough away to go. Until the release the slider is only hidden, so index 2 is still valid
    // and dragging back remains possible.
    WidgetTest::sendMove(e.tool, QPoint(at.x(), 60));
    EXPECT_TRUE(e.tool->slider(2)->isDrawn());
    WidgetTest::sendMove(e.tool, QPoint(at.x(), 120));
    EXPECT_FALSE(e.tool->slider(2)->isDrawn());
    QTest::mouseRelease(e.tool, Qt::LeftButton, Qt::NoModifier, QPoint(at.x(), 120));
    EXPECT_EQ(e.tool->getSliderNum(), 2);
    // The active index pointed at the removed stop, so it falls back to the first.
    EXPECT_EQ(e.tool->getActiveSlider(), 0);
    // The removal belongs to the step opened by the first move, so one undo brings the stop back
    // where it was.
    EXPECT_EQ(e.flags(), (QList<bool>{true, false, false}));

    // With two stops left nothing is removed however far the handle goes.
    at = e.handleCentre(1);
    QTest::mousePress(e.tool, Qt::LeftButton, Qt::NoModifier, at);
    WidgetTest::sendMove(e.tool, QPoint(at.x(), 190));
    // A ramp keeps at least two stops, so the handle is not even hidden here.
    EXPECT_TRUE(e.tool->slider(1)->isDrawn());
    QTest::mouseRelease(e.tool, Qt::LeftButton, Qt::NoModifier, QPoint(at.x(), 190));
    EXPECT_EQ(e.tool->getSliderNum(), 2);

    // A click that adds a stop after such a drag keeps it.
    QTest::mouseClick(e.tool, Qt::LeftButton, Qt::NoModifier, QPoint(55, 15));
    // A removal mark left over from the drag above would make this release delete the stop its own
    // press had added.
    EXPECT_EQ(e.tool->getSliderNum(), 3);

    // A click on the bar's border adds nothing.
    QTest::mouseClick(e.tool, Qt::LeftButton, Qt::NoModifier, QPoint(5, 15));
    QTest::mouseClick(e.tool, Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
    EXPECT_EQ(e.tool->getSliderNum(), 3);
}

TEST(WidgetGradientTool, TheBarShowsTheRampLeftToRight)
{
    Editor e;
    // The middle stop is given last, so green appears in the middle only if painting goes by
    // position and not by list order.
    e.tool->setRamp({{0.0, QColor(255, 0, 0)}, {1.0, QColor(0, 0, 255)}, {0.5, QColor(0, 255, 0)}});
    ASSERT_TRUE(e.show());
    const QImage image = e.tool->grab().toImage();
    // Three pixels inside the border, at about 1.5% of the ramp. The colour is already slightly
    // mixed there, which is why limits are tested and not exact values.
    const QColor left = image.pixelColor(8, 15);
    const QColor mid = image.pixelColor(105, 15);
    const QColor right = image.pixelColor(201, 15);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 40);
    EXPECT_GT(mid.green(), 200);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 40);
    // Outline black.
    EXPECT_EQ(image.pixelColor(5, 15), QColor(Qt::black));

    // setRamp with a single stop changes nothing.
    e.tool->setRamp({{0.3, Qt::yellow}});
    EXPECT_EQ(e.tool->getSliderNum(), 3);
}

TEST(WidgetGradientTool, OpacityAndAlphaRounding)
{
    GradientTool tool;
    tool.setRamp({{0.0, Qt::red}, {0.5, Qt::green}, {1.0, QColor(0, 0, 255, 40)}});
    tool.setActiveSlider(1);
    // Opacity is a percentage and is rounded: 10 * 2.55 is 25.5 and gives 26, and 50 gives 128. An
    // alpha value is already on the 0 to 255 scale and is cut off, so 127.9 gives 127.
    struct Case {
        bool opacity;
        qreal in;
        int alpha;
    } cases[] = {{true, 10, 26}, {true, 50, 128}, {true, 100, 255}, {true, 0, 0}, {false, 127.9, 127}, {false, 255, 255}};
    for (const Case& c : cases) {
        if (c.opacity)
            tool.setOpacity(c.in);
        else
            tool.setAlphaValue(c.in);
        EXPECT_EQ(tool.getCurrentColor().alpha(), c.alpha) << c.in;
    }
    // An index past the end means the last stop, whose alpha is 40; setActiveSlider(7) ends on
    // stop 2 in the same way.
    EXPECT_EQ(tool.getSliderAlpha(99), 40);
    QSignalSpy opacity(&tool, &GradientTool::opacityValueChange);
    tool.setActiveSlider(7);
    EXPECT_EQ(tool.getActiveSlider(), 2);
    ASSERT_EQ(opacity.count(), 1);
    // Sent back as an unrounded percentage, about 15.69 here.
    EXPECT_NEAR(opacity.at(0).at(0).toDouble(), 40 / 2.55, 1e-9);
}

TEST(WidgetGradientTool, ColorAtInterpolatesBetweenNeighbours)
{
    // Deliberately out of order: the neighbours have to be found by position. At 0.5 the stop
    // sitting there is skipped, so the colour lies halfway between those at 0.2 and 0.8.
    const ColorRamp ramp = {{0.8, QColor(0, 0, 200)}, {0.2, QColor(200, 0, 0)}, {0.5, QColor(0, 200, 0)}};
    struct Case {
        double t;
        QColor colour;
    } cases[] = {
        {0.35, QColor(100, 100, 0)}, // halfway between 0.2 and 0.5
        {0.1, QColor(200, 0, 0)},    // all above: the nearest
        {0.9, QColor(0, 0, 200)},    // all below
        {0.5, QColor(100, 0, 100)},  // a stop exactly at t is ignored
    };
    for (const Case& c : cases) {
        const QColor got = colorAt(c.t, ramp);
        EXPECT_NEAR(got.red(), c.colour.red(), 1) << c.t;
        EXPECT_NEAR(got.green(), c.colour.green(), 1) << c.t;
        EXPECT_NEAR(got.blue(), c.colour.blue(), 1) << c.t;
    }
    // With no stops there is nothing to interpolate and the colour is invalid; a single stop
    // colours everything.
    EXPECT_FALSE(colorAt(0.5, {}).isValid());
    EXPECT_EQ(colorAt(0.5, {{0.9, Qt::cyan}}), QColor(Qt::cyan));
}

TEST(WidgetGradientTool, DoubleClickRecoloursThroughTheDialogKeepingAlpha)
{
    Editor e;
    ASSERT_TRUE(e.show());
    e.tool->setActiveSlider(1);
    e.tool->setOpacity(50); // alpha 128 on the black stop
    QSignalSpy request(e.tool, &GradientTool::updateSliderColorRequest);
    // Set up before the double click, because that call does not return until the dialog has been
    // closed.
    WidgetTest::ModalAnswer answer([](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The chosen colour is opaque, so the alpha of 128 checked later can only come from the
        // stop.
        dialog->setCurrentColor(QColor(0, 200, 0));
        dialog->accept();
    });
    WidgetTest::sendButton(e.tool, QEvent::MouseButtonDblClick, e.handleCentre(1));
    EXPECT_TRUE(answer.answered());
    ASSERT_EQ(request.count(), 1);
    EXPECT_EQ(request.at(0).at(0).toInt(), 1);
    EXPECT_EQ(e.tool->getRamp().at(1).second, QColor(0, 200, 0, 128));
    // Live preview, then the revert and the undoable change.
    ASSERT_GE(e.flags().size(), 3);
    EXPECT_EQ(e.flags().mid(e.flags().size() - 2), (QList<bool>{false, true}));
}

TEST(WidgetColourDialogs, OpenAtTheColourTheySetOff)
{
    // The swatch's colour.
    ColorButton button(QColor(10, 120, 30));
    button.resize(40, 26);
    ASSERT_TRUE(WidgetTest::showAndWait(&button));
    QColor shown;
    WidgetTest::ModalAnswer answerButton([&](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Read while the dialog is open, before anything is chosen. The three channels all differ,
        // so a swapped pair or a default colour would be noticed.
        shown = dialog->currentColor();
        dialog->reject();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(answerButton.answered());
    EXPECT_EQ(shown, QColor(10, 120, 30));
    EXPECT_EQ(button.color(), QColor(10, 120, 30));

    // A gradient stop's colour, whichever stop is opened.
    Editor e;
    ASSERT_TRUE(e.show());
    // Both stops are tried, since a dialog that took its colour from the first stop every time
    // would pass with stop 0 alone.
    for (int stop : {0, 1}) {
        const QColor stopColour = e.tool->getRamp().at(stop).second;
        QColor opened;
        WidgetTest::ModalAnswer answerStop([&](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            opened = dialog->currentColor();
            dialog->reject();
        });
        WidgetTest::sendButton(e.tool, QEvent::MouseButtonDblClick, e.handleCentre(stop));
        EXPECT_TRUE(answerStop.answered()) << stop;
        // rgb() leaves alpha out, so only the visible colour is compared here; the next check
        // covers the stop with its alpha.
        EXPECT_EQ(opened.rgb(), stopColour.rgb()) << stop;
        EXPECT_EQ(e.tool->getRamp().at(stop).second, stopColour) << "a cancelled dialog changes nothing";
    }
}

TEST(WidgetColorButton, CancelAfterLivePreviewRestoresTheColour)
{
    ColorButton button(QColor(10, 20, 30));
    button.resize(40, 26);
    ASSERT_TRUE(WidgetTest::showAndWait(&button));
    QSignalSpy changed(&button, &ColorButton::colorChanged);
    QColor previewed;
    WidgetTest::ModalAnswer answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(250, 0, 0));
        // Read inside the answer, because after the reject the preview is gone.
        previewed = button.color();
        dialog->reject();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(previewed, QColor(250, 0, 0));
    EXPECT_EQ(button.color(), QColor(10, 20, 30));
    // At least one signal for the preview and one for going back. None of them may open an undo
    // step, since a cancelled dialog leaves nothing to undo.
    ASSERT_GE(changed.count(), 2);
    for (const auto& args : changed)
        EXPECT_FALSE(args.at(1).toBool());

    // Accepting gives one undoable change to the chosen colour, and the swatch shows it.
    changed.clear();
    WidgetTest::ModalAnswer accept([](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(0, 0, 250));
        dialog->accept();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.color(), QColor(0, 0, 250));
    ASSERT_FALSE(changed.isEmpty());
    // Only the last signal is checked, because previews come before it.
    EXPECT_TRUE(changed.last().at(1).toBool());
    EXPECT_EQ(WidgetTest::pixel(&button, 20, 13), QColor(0, 0, 250));
}

} // namespace

namespace {

TEST(WidgetColorButton, TakesDroppedColoursSilently)
{
    ColorButton button(QColor(10, 20, 30));
    button.resize(40, 26);
    ASSERT_TRUE(WidgetTest::showAndWait(&button));
    QSignalSpy changed(&button, &ColorButton::colorChanged);
    // Plain text must be turned down on entry and a colour taken. The colour comes second, so it
    // decides the final state.
    struct Case {
        bool withColour;
        bool accepted;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        // The events hold just a pointer to this object, so it has to live until both have been
        // handled.
        QMimeData data;
        if (c.withColour)
            data.setColorData(QColor(0, 128, 255));
        else
            data.setText(QStringLiteral("not a colour"));
        QDragEnterEvent enter(QPoint(20, 13), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        // Sent directly in both cases, although in a real drag no drop follows a refused entry.
        QDropEvent drop(QPoint(20, 13), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &drop);
    }
    EXPECT_EQ(button.color(), QColor(0, 128, 255));
    // A drop changes the swatch without telling its owner, unlike a choice made in the dialog.
    EXPECT_EQ(changed.count(), 0);
}

TEST(WidgetGradientTool, ColorTableRunsAlongTheRamp)
{
    GradientTool tool;
    tool.setRamp({{0.0, QColor(0, 0, 0)}, {0.5, QColor(255, 0, 0)}, {1.0, QColor(255, 255, 255)}});
    // The 256 entries are spread evenly from 0 to 1. Entry 64 is a quarter of the way along,
    // halfway from black to red, so its red is near 128; entry 192 is halfway from red to white.
    // The tolerances allow for the uneven step.
    const QVector<QRgb> table = tool.getColorTable();
    ASSERT_EQ(table.size(), 256);
    EXPECT_EQ(table[0], qRgb(0, 0, 0));
    EXPECT_NEAR(qRed(table[64]), 128, 2);
    EXPECT_EQ(qGreen(table[64]), 0);
    EXPECT_NEAR(qRed(table[128]), 255, 1);
    EXPECT_NEAR(qGreen(table[192]), 128, 2);
    EXPECT_EQ(table[255], qRgb(255, 255, 255));
    for (QRgb entry : table)
        ASSERT_EQ(qAlpha(entry), 255);
}

} // namespace
