// The track area as the operator edits with it in the standalone studio window: keyframes
// selected by click, Shift-click and rubber band, dragged and Alt-copied (painted on the way),
// deleted with Delete; tracks moved and trimmed with Play paused meanwhile, each drag one undo
// step; the play zone dragged by the ruler; the canvas's object menu given each object once; a
// drag from outside dropped beside a row with the keyboard grabbed meanwhile.
#include "app/tests/StudioTimelineFixture.h"

#include "app/studio/canvas/DragDropManager.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/timeline/TimeLineRows.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

using namespace timelinetest;
using namespace KStudio;

namespace {

constexpr int kOpacity = 314;

class StudioTrackEditing : public StudioTimeline {
protected:
    UndoManager* undo() const { return UndoManager::instance(); }
    // A blue 64 x 32 picture written as name in the home folder, as the payload of a file drag.
    void pictureDrag(QMimeData& mime, const QString& name)
    {
        QImage picture(64, 32, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString file = home.path() + "/" + name;
        ASSERT_TRUE(picture.save(file));
        mime.setUrls({QUrl::fromLocalFile(file)});
    }
    const TimeLineTrack::DrawTrack& row(const QString& alias, int channel = TimeLineRows::AllChannels)
    {
        tracks->repaint();
        for (const TimeLineTrack::DrawTrack& r : tracks->drawTracks())
            if (r.layer->aliasName() == alias && r.channel == channel)
                return r;
        ADD_FAILURE() << "no row " << alias.toStdString();
        return tracks->drawTracks().first();
    }
    // The centre of a diamond at the frame on the row, or of the bar there.
    QPoint at(const QString& alias, int frame, int channel = TimeLineRows::AllChannels)
    {
        const TimeLineTrack::DrawTrack& r = row(alias, channel);
        return QPoint(tracks->getFrameX(frame), r.barRect.top() + 1 + tracks->rowHeight() / 2);
    }
    void press(const QPoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(tracks, QEvent::MouseButtonPress, p, Qt::LeftButton, modifiers);
    }
    void moveTo(const QPoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(tracks, QEvent::MouseMove, p, Qt::LeftButton, modifiers);
    }
    void release(const QPoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(tracks, QEvent::MouseButtonRelease, p, Qt::NoButton, modifiers);
    }
    void click(const QPoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(p, modifiers);
        release(p, modifiers);
    }
    QList<int> frames(const QString& alias, int channel) const
    {
        QList<int> list;
        for (BaseLayer* key : object(alias)->keyframes(channel, false))
            list << static_cast<BaseKeyframeEditor*>(key)->keyframe();
        std::sort(list.begin(), list.end());
        return list;
    }
    // Every selected keyframe of the scene as "object:channel@frame".
    QStringList selectedKeys() const
    {
        QStringList keys;
        for (const char* alias : {"Box", "Pair", "Left", "Right"})
            for (BaseLayer* key : object(alias)->keyframes(TimeLineRows::AllChannels, false))
                if (key->isSelected())
                    keys << QString("%1:%2@%3")
                                .arg(alias)
                                .arg(key->editorType())
                                .arg(static_cast<BaseKeyframeEditor*>(key)->keyframe());
        keys.sort();
        return keys;
    }
    QColor pixel(const QPoint& p) { return tracks->grab().toImage().pixelColor(p); }
    // A point of the area below every row.
    QPoint belowRows(int frame)
    {
        tracks->repaint();
        return QPoint(tracks->getFrameX(frame), tracks->drawTracks().last().rowRect.bottom() + 20);
    }
};

} // namespace

TEST_F(StudioTrackEditing, KeyframeClicksSelectAndDragsMoveOrCopyAsOneStep)
{
    startWithScene();
    QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, nameOf("Pair"));
    ASSERT_TRUE(object("Pair")->isSelected());

    // A click on Box's key at 60: the only selected key, Box selected, Pair (no keys) not.
    click(at("Box", 60));
    EXPECT_EQ(selectedKeys(), QStringList{"Box:305@60"});
    EXPECT_TRUE(object("Box")->isSelected());
    EXPECT_FALSE(object("Pair")->isSelected());
    // Shift adds a key and takes a selected one off again.
    click(at("Box", 0), Qt::ShiftModifier);
    EXPECT_EQ(selectedKeys(), (QStringList{"Box:305@0", "Box:305@60"}));
    click(at("Box", 0), Qt::ShiftModifier);
    EXPECT_EQ(selectedKeys(), QStringList{"Box:305@60"});

    // Released where it was pressed: nothing moves, no step.
    const int start = undo()->position();
    press(at("Box", 60));
    moveTo(at("Box", 75));
    moveTo(at("Box", 60));
    release(at("Box", 60));
    EXPECT_EQ(frames("Box", kPosition), (QList<int>{0, 60}));
    EXPECT_EQ(undo()->position(), start);

    // Dragged 60 to 90: hollow at 60 and red at 90 on the way, moved at the release.
    const QColor bar = pixel(at("Box", 40));
    press(at("Box", 60));
    moveTo(at("Box", 80));
    moveTo(at("Box", 90));
    EXPECT_EQ(pixel(at("Box", 90)), QColor(Qt::red));
    EXPECT_EQ(pixel(at("Box", 60)), bar) << "an outline only where the key was";
    release(at("Box", 90));
    EXPECT_EQ(frames("Box", kPosition), (QList<int>{0, 90}));
    EXPECT_EQ(undo()->position(), start + 1);
    EXPECT_EQ(undo()->getUndoString(), "Keyframes move");

    // An Alt drag copies: the key stays filled where it is, red where the copy goes.
    press(at("Box", 90), Qt::AltModifier);
    moveTo(at("Box", 120), Qt::AltModifier);
    EXPECT_EQ(pixel(at("Box", 90)), QColor(Qt::yellow));
    EXPECT_EQ(pixel(at("Box", 120)), QColor(Qt::red));
    release(at("Box", 120), Qt::AltModifier);
    EXPECT_EQ(frames("Box", kPosition), (QList<int>{0, 90, 120}));
    EXPECT_EQ(undo()->getUndoString(), "Keyframes copy");
    EXPECT_EQ(undo()->position(), start + 2);
    studio->actionUndo->trigger();
    EXPECT_EQ(frames("Box", kPosition), (QList<int>{0, 90}));
    studio->actionUndo->trigger();
    EXPECT_EQ(frames("Box", kPosition), (QList<int>{0, 60}));
}

TEST_F(StudioTrackEditing, RubberBandsSelectToggleAndStayBelowTheHeader)
{
    startWithScene();
    // From below the rows up over Box's key at 60 alone.
    press(belowRows(58));
    moveTo(QPoint(tracks->getFrameX(62), at("Box", 60).y()));
    EXPECT_EQ(selectedKeys(), QStringList{"Box:305@60"});
    release(QPoint(tracks->getFrameX(62), at("Box", 60).y()));
    EXPECT_TRUE(object("Box")->isSelected()) << "an object with a selected key is selected";

    // With Shift, against the selection at the press: key 0 selected, the band over 0, 10 and 60
    // flips all three; shrunk back to 0 alone, 10 and 60 are as they were.
    click(at("Box", 0));
    ASSERT_EQ(selectedKeys(), QStringList{"Box:305@0"});
    const QPoint from(tracks->getFrameX(0) - 8, belowRows(0).y());
    press(from, Qt::ShiftModifier);
    moveTo(QPoint(tracks->getFrameX(62), at("Box", 60).y()), Qt::ShiftModifier);
    EXPECT_EQ(selectedKeys(), (QStringList{"Box:305@60", "Box:314@10"}));
    moveTo(QPoint(tracks->getFrameX(0) + 2, at("Box", 0).y()), Qt::ShiftModifier);
    EXPECT_EQ(selectedKeys(), QStringList{});
    // Up into the header band: the band's top stays at the header's lower edge.
    moveTo(QPoint(tracks->getFrameX(30), 3), Qt::ShiftModifier);
    EXPECT_EQ(tracks->rubberRect().top(), tracks->headerHeight());
    release(QPoint(tracks->getFrameX(30), 3), Qt::ShiftModifier);
    EXPECT_FALSE(tracks->isRubberBand());
}

TEST_F(StudioTrackEditing, TrackDragsPausePlayAndAreOneUndoStepEach)
{
    startWithScene();
    BaseEditor* box = object("Box");
    BaseEditor* left = object("Left");
    const int start = undo()->position();
    const int boxEnd = box->endFrame();

    // Box's bar dragged 30 frames in several steps while playing: Play pauses until the release.
    studio->actionPlay->setChecked(true);
    press(at("Box", 30));
    EXPECT_FALSE(studio->actionPlay->isChecked());
    EXPECT_EQ(tracks->dragMode(), TimeLineTrack::DragTracks);
    for (int f : {33, 41, 52, 60})
        moveTo(at("Box", f));
    release(at("Box", 60));
    EXPECT_TRUE(studio->actionPlay->isChecked()) << "Play comes back";
    studio->actionPlay->setChecked(false);
    EXPECT_EQ(box->startFrame(), 30);
    EXPECT_EQ(box->endFrame(), boxEnd + 30);
    EXPECT_EQ(frames("Box", kPosition), (QList<int>{30, 90}));
    EXPECT_EQ(frames("Box", kOpacity), QList<int>{40});
    EXPECT_EQ(undo()->position(), start + 1);
    EXPECT_EQ(undo()->getUndoString(), "track move");
    studio->actionUndo->trigger();
    EXPECT_EQ(box->startFrame(), 0);
    EXPECT_EQ(frames("Box", kPosition), (QList<int>{0, 60}));

    // Handles stop at the other end of the track.
    struct Case {
        const char* what;
        int grab;   // frame of the handle's x
        int to;     // the frame dragged to
        int start, end;
    };
    const int last = left->endFrame();
    const Case cases[] = {
        {"start past the end", 0, last + 10, last, last},
        {"end before the start", last + 1, -10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPoint handle = at("Left", c.grab);
        if (c.grab > 0)
            handle.rx() = row("Left").barRect.right();
        press(handle);
        ASSERT_NE(tracks->dragMode(), TimeLineTrack::DragTracks);
        moveTo(QPoint(tracks->getFrameX(c.to / 2 + 5), handle.y()));
        moveTo(QPoint(tracks->getFrameX(c.to), handle.y()));
        release(QPoint(tracks->getFrameX(c.to), handle.y()));
        EXPECT_EQ(left->startFrame(), c.start);
        EXPECT_EQ(left->endFrame(), c.end);
        EXPECT_EQ(undo()->getUndoString(), "track resize");
        studio->actionUndo->trigger();
        EXPECT_EQ(left->startFrame(), 0);
        EXPECT_EQ(left->endFrame(), last);
    }

    // Pair with its child Right selected: Right moves with Pair, once.
    QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, nameOf("Pair"));
    QTest::mouseClick(layers, Qt::LeftButton, Qt::ControlModifier, nameOf("Right"));
    press(at("Pair", 50));
    moveTo(at("Pair", 70));
    release(at("Pair", 70));
    EXPECT_EQ(object("Pair")->startFrame(), 20);
    EXPECT_EQ(object("Right")->startFrame(), 20);
    EXPECT_EQ(object("Left")->startFrame(), 20);

    // A scrub pauses Play the same way.
    studio->actionPlay->setChecked(true);
    press(QPoint(tracks->getFrameX(50), 5));
    EXPECT_FALSE(studio->actionPlay->isChecked());
    moveTo(QPoint(tracks->getFrameX(70), 5));
    EXPECT_EQ(scene()->currentSceneFrame(), 70);
    release(QPoint(tracks->getFrameX(70), 5));
    EXPECT_TRUE(studio->actionPlay->isChecked());
    studio->actionPlay->setChecked(false);
}

TEST_F(StudioTrackEditing, ThePlayZoneKeepsItsOrderAndItsLengthAsOneStepPerDrag)
{
    startWithScene();
    timeline->resizeArea(40, 80, false);
    ASSERT_EQ(tracks->status().zoneStart, 40);
    const int y = 18; // the zone bar of the ruler
    struct Case {
        const char* what;
        int grab; // frame under the pointer at the press
        int to;
        int start, end;
    };
    const Case cases[] = {
        {"the start stops one before the end", 40, 120, 79, 80},
        {"the end stops one after the start", 81, 10, 40, 41},
        {"the zone pushed against 0", 60, -100, 0, 40},
        {"the zone pushed against the end", 60, 400, 109, 149},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = undo()->position();
        press(QPoint(tracks->getFrameX(c.grab), y));
        moveTo(QPoint(tracks->getFrameX((c.grab + c.to) / 2), y));
        moveTo(QPoint(tracks->getFrameX(c.to), y));
        release(QPoint(tracks->getFrameX(c.to), y));
        EXPECT_EQ(tracks->status().zoneStart, c.start);
        EXPECT_EQ(tracks->status().zoneEnd, c.end);
        EXPECT_EQ(undo()->position(), before + 1);
        EXPECT_EQ(undo()->getUndoString(), "Area Changed");
        studio->actionUndo->trigger();
        EXPECT_EQ(tracks->status().zoneStart, 40);
        EXPECT_EQ(tracks->status().zoneEnd, 80);
    }
}

TEST_F(StudioTrackEditing, DeleteAndTheObjectMenuTakeEveryRowsObject)
{
    startWithScene();
    QTest::mouseClick(timeline->findChild<QToolButton*>("showProperty"), Qt::LeftButton);
    // Keys on Box's property rows: Position at 0 and Opacity at 10.
    click(at("Box", 0, kPosition));
    click(at("Box", 10, kOpacity), Qt::ShiftModifier);
    ASSERT_EQ(selectedKeys(), (QStringList{"Box:305@0", "Box:314@10"}));
    const int start = undo()->position();
    tracks->setFocus();
    QTest::keyClick(tracks, Qt::Key_Delete);
    EXPECT_EQ(frames("Box", kPosition), QList<int>{60});
    EXPECT_TRUE(frames("Box", kOpacity).isEmpty());
    EXPECT_EQ(undo()->position(), start + 1);
    EXPECT_EQ(undo()->getUndoString(), "Keyframes delete");
    EXPECT_NE(object("Pair"), nullptr) << "no object went";
    studio->actionUndo->trigger();
    EXPECT_EQ(frames("Box", kOpacity), QList<int>{10});

    // The right click hands the canvas each selected object once, however many rows it has.
    MenuRecorder menu;
    IGraphicsView* view = LibKinetStudio::instance()->graphicsView();
    LibKinetStudio::instance()->setGraphicsView(&menu);
    QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, nameOf("Box"));
    QTest::mouseClick(layers, Qt::LeftButton, Qt::ControlModifier, nameOf("Right"));
    tracks->repaint();
    QTest::mouseClick(tracks, Qt::RightButton, Qt::NoModifier, at("Box", 100));
    ASSERT_EQ(menu.calls.size(), 1);
    EXPECT_EQ(menu.calls.at(0), (QList<BaseLayer*>{object("Right"), object("Box")}));
    // On a row of an object not selected: that object alone.
    QTest::mouseClick(tracks, Qt::RightButton, Qt::NoModifier, at("Left", 100));
    ASSERT_EQ(menu.calls.size(), 2);
    EXPECT_EQ(menu.calls.at(1), QList<BaseLayer*>{object("Left")});
    LibKinetStudio::instance()->setGraphicsView(view);
}

TEST_F(StudioTrackEditing, ADragFromOutsideBringsTheDragManagersPlaceholderToThePointersFrame)
{
    startWithScene();
    DragDropManager* manager = DragDropManager::instance();
    ASSERT_EQ(tracks->dragDropHandler(manager), manager) << "the drag manager takes drags from outside";
    QMimeData mime;
    pictureDrag(mime, "outside.png");
    const int length = scene()->duration();

    // The drag manager's placeholder is what the track area places, not any object of the scene.
    const int boxStart = object("Box")->startFrame();
    QDragEnterEvent enter(at("Box", 20), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tracks, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(tracks->isDragOver());
    EXPECT_EQ(QWidget::keyboardGrabber(), tracks) << "the modifiers reach the handler";
    ASSERT_EQ(manager->dragObjects().size(), 1);
    BaseEditor* placeholder = manager->dragObjects().first();
    EXPECT_EQ(placeholder->startFrame(), 20) << "placed at the pointer";
    EXPECT_EQ(placeholder->endFrame(), 20 + length - 1);
    EXPECT_EQ(object("Box")->startFrame(), boxStart) << "the scene's own objects stay";

    // A placeholder is of the media kind, which neither the scene nor its objects take as a
    // child: no row is marked, in either pane, and the placeholder follows the pointer's frame.
    const auto over = [&](const QPoint& p) {
        QDragMoveEvent move(p, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tracks, &move);
        EXPECT_EQ(layers->dropTarget(), tracks->dropTarget());
        return tracks->dropTarget();
    };
    const QRect boxRow = row("Box").rowRect;
    EXPECT_EQ(over(QPoint(boxRow.center().x(), boxRow.top() + 3)), nullptr);
    EXPECT_EQ(over(belowRows(30)), nullptr);
    EXPECT_EQ(placeholder->startFrame(), 30);

    // The drop: the picture object in the placeholder's place.
    const QList<BaseLayer*> before = scene()->children(AnimationAll);
    QDropEvent drop(belowRows(30), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tracks, &drop);
    BaseEditor* made = nullptr;
    for (BaseLayer* child : scene()->children(AnimationAll))
        if (!before.contains(child) || child == placeholder)
            made = dynamic_cast<BaseEditor*>(child);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeName(), "Image");
    EXPECT_FALSE(made->isPreviewType());
    EXPECT_EQ(made->startFrame(), 30);
    EXPECT_EQ(made->endFrame(), 30 + length - 1);
    EXPECT_TRUE(manager->dragObjects().isEmpty());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(layers->dropTarget(), nullptr);

    // A drag that leaves lets the keyboard go and takes its placeholder away.
    const int count = scene()->children(AnimationAll).size();
    QDragEnterEvent again(at("Box", 20), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tracks, &again);
    EXPECT_EQ(scene()->children(AnimationAll).size(), count + 1);
    QDragLeaveEvent leave;
    QApplication::sendEvent(tracks, &leave);
    EXPECT_EQ(scene()->children(AnimationAll).size(), count);
    EXPECT_TRUE(manager->dragObjects().isEmpty());
    EXPECT_FALSE(tracks->isDragOver());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

// A file dragged from another program across the layer list of an empty scene and on to the
// canvas: the list shows the drag's placeholder as a row while the drag is over it, lets go of
// that row when the drag leaves (the placeholder goes with it), and the drop on the canvas makes
// the picture's object.
TEST_F(StudioTrackEditing, AFileDragFromOutsideCrossingTheLayerListReachesTheCanvas)
{
    const QString empty = home.path() + "/empty.ksprj";
    const studiotest::ToolResult made = studiotest::runTool("new\nsave " + empty + "\n", kCanvas);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    start(empty);
    DragDropManager* manager = DragDropManager::instance();
    QMimeData mime;
    pictureDrag(mime, "crossing.png");
    const auto listed = [&](const BaseLayer* object) {
        for (const TimeLineLayer::DrawLayer& r : layers->drawLayers())
            if (r.layer == object)
                return true;
        return false;
    };
    ASSERT_TRUE(layers->drawLayers().isEmpty());

    // The events carry no source: the drag comes from another program.
    const QPoint inList(layers->width() / 2, layers->headerHeight() + 5);
    QDragEnterEvent enter(inList, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layers, &enter);
    ASSERT_EQ(manager->dragObjects().size(), 1);
    const BaseLayer* placeholder = manager->dragObjects().first();
    for (int step = 0; step < 3; ++step) {
        QDragMoveEvent move(inList + QPoint(0, step * 3), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(layers, &move);
        layers->repaint();
    }
    EXPECT_TRUE(listed(placeholder)) << "the placeholder has its row meanwhile";
    QDragLeaveEvent leave;
    QApplication::sendEvent(layers, &leave);
    EXPECT_TRUE(manager->dragObjects().isEmpty());
    EXPECT_TRUE(scene()->children(AnimationAll).isEmpty()) << "the placeholder went with the drag";
    EXPECT_FALSE(listed(placeholder)) << "and its row";
    EXPECT_EQ(layers->dropTarget(), nullptr);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);

    // On to the canvas, where it is dropped.
    QWidget* canvas = studio->graphicsView()->viewport();
    const QPoint middle = canvas->rect().center();
    QDragEnterEvent onCanvas(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &onCanvas);
    ASSERT_TRUE(onCanvas.isAccepted());
    QDragMoveEvent moving(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &moving);
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    ASSERT_EQ(scene()->children(AnimationAll).size(), 1);
    EXPECT_EQ(dynamic_cast<BaseEditor*>(scene()->children(AnimationAll).first())->typeName(), "Image");
    EXPECT_TRUE(manager->dragObjects().isEmpty());
}
