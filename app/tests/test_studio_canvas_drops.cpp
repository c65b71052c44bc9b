// Files dragged onto the canvas from outside the program: placeholders during the drag, image,
// SVG and clip objects on the drop in one undo step, nothing left when the drag leaves. The
// canvas's preview outputs: an NDI receiver gets the canvas picture; a missing DeckLink board
// leaves the canvas without its scene until switched off.
#include "app/studio/canvas/CanvasOutputs.h"
#include "app/studio/canvas/DragDropManager.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libcommon/presets/MediaPreset.h"
#include "libingest/decklink/DecklinkApi.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libingest/output/IOutputDevice.h"
#include "libingest/tests/DecklinkTestRuntime.h"
#include "libingest/tests/NdiTestSupport.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <gtest/gtest.h>

#include <vector>

using apptest::waitUntil;
using canvastest::StudioCanvas;
using canvastest::writeScene;

namespace {

// A picture of that size whose quarters differ, so orientation shows.
QString picture(const QString& path, const QSize& size)
{
    // Only the top left quarter is red and the rest stays blue, so a mirrored or turned picture
    // could be told apart. For 200 x 100 the red part is 100 x 50.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height() / 2), Qt::red);
    painter.end();
    // An EXPECT because an ASSERT can only stand in a function returning void. After a failed save
    // the path is still returned, and the test goes on with a file that may not exist.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// The caller owns the returned object. Qt's drag events only point at their mime data, so the
// tests hold it in a unique_ptr that outlives every event of the drag.
QMimeData* urls(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> list;
    for (const QString& path : paths)
        list << QUrl::fromLocalFile(path);
    data->setUrls(list);
    return data;
}

// Plays a drag from outside by sending Qt's drag events straight to the canvas viewport. sendEvent
// delivers them before it returns, so a test can check the scene right after each call. The order
// is that of a real drag: enter, any moves, then either drop or leave.
class CanvasDrops : public StudioCanvas {
protected:
    KStudio::SceneEditor* scene() const { return studio->sceneManager()->currentScene(); }
    QWidget* port() const { return view()->viewport(); }
    // The result is a whole viewport pixel, so mapping it back to the scene may give a slightly
    // different point. Tests that compare positions exactly map the pixel back first.
    QPoint at(const QPointF& scenePoint) const { return view()->mapFromScene(scenePoint); }
    // Returns whether the canvas accepted the payload. A refused drag gets no move or drop in
    // these tests.
    bool enter(QMimeData* data, const QPoint& pos)
    {
        QDragEnterEvent event(pos, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(port(), &event);
        return event.isAccepted();
    }
    void move(QMimeData* data, const QPoint& pos)
    {
        QDragMoveEvent event(pos, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(port(), &event);
    }
    void drop(QMimeData* data, const QPoint& pos)
    {
        QDropEvent event(QPointF(pos), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(port(), &event);
    }
    // A leave event carries neither data nor position, so the canvas has to know by itself which
    // placeholders belong to the drag.
    void leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(port(), &event);
    }
    // Lists the direct children of the current scene. While a drag is running its placeholders are
    // among them, so counts taken then are higher by one for each placeholder.
    QList<KStudio::BaseEditor*> objects() const
    {
        QList<KStudio::BaseEditor*> list;
        for (KStudio::BaseLayer* layer : scene()->displayChildren())
            list << dynamic_cast<KStudio::BaseEditor*>(layer);
        return list;
    }
    // The object must be a NodeEditor, as the result of the cast is used without a check. What the
    // position means differs: for a placeholder it is the top left corner, for a finished object
    // the centre.
    static QPointF position(KStudio::BaseEditor* object)
    {
        return dynamic_cast<KStudio::NodeEditor*>(object)->position();
    }
    KStudio::UndoManager* undo() const { return KStudio::UndoManager::instance(); }
};

} // namespace

TEST_F(CanvasDrops, ThreePicturesDroppedAtOnceBecomeThreeObjectsUnderThePointerInOneUndoStep)
{
    open(writeScene(home.path() + "/empty.ksprj", QString()));
    // Snapping could pull a placeholder away from the pointer, and the positions below are
    // compared exactly.
    viewManager()->snap(false);
    std::unique_ptr<QMimeData> data(urls({picture(home.path() + "/a.png", {200, 100}),
                                          picture(home.path() + "/b.png", {100, 60}),
                                          picture(home.path() + "/c.png", {40, 20})}));
    const int before = objects().size();
    const int steps = undo()->position();
    // An ASSERT, since the lines below index the placeholders, which exist only if the drag was
    // accepted.
    ASSERT_TRUE(enter(data.get(), at({600, 400})));
    ASSERT_EQ(DragDropManager::instance()->dragObjects().size(), 3);
    for (KStudio::BaseEditor* placeholder : DragDropManager::instance()->dragObjects())
        EXPECT_TRUE(placeholder->isPreviewType());
    EXPECT_EQ(undo()->position(), steps) << "placeholders are no undo step";
    const QPoint last = at({700, 500});
    // The pointer is mapped back from the whole pixel, not taken as (700, 500), so rounding in the
    // view cannot upset the comparisons.
    const QPointF pointer = view()->mapToScene(last);
    move(data.get(), last);
    // Each placeholder's centre is under the pointer.
    const QList<KStudio::BaseEditor*> placeholders = DragDropManager::instance()->dragObjects();
    // Corner equals pointer minus half the size: the 200 x 100 picture gives (100, 50), and the 40
    // x 20 one below gives (20, 10).
    EXPECT_EQ(position(placeholders[0]), pointer - QPointF(100, 50));
    EXPECT_EQ(position(placeholders[2]), pointer - QPointF(20, 10));
    // The drop is sent far from the last move on purpose. Were its own position used, the objects
    // would lie near (10, 10) and the position check below would fail.
    drop(data.get(), at({10, 10}));

    // Read again after the drop, because the drop replaces the placeholders and pointers taken
    // during the drag must not be used any more.
    QList<KStudio::BaseEditor*> after = objects();
    ASSERT_EQ(after.size(), before + 3) << "the placeholders gave way to the objects";
    for (KStudio::BaseEditor* object : after) {
        EXPECT_EQ(object->typeName(), "Image");
        EXPECT_FALSE(object->isPreviewType());
        EXPECT_EQ(position(object), pointer) << "centred on the last pointer position, not the drop's";
        // Frames count from 0, so an object lasting as long as the scene ends at duration - 1;
        // with a duration of 100 that is frame 99.
        EXPECT_EQ(object->endFrame(), scene()->duration() - 1);
    }
    EXPECT_EQ(undo()->position(), steps + 1);
    EXPECT_EQ(undo()->getUndoString(), "Create Media");
    EXPECT_TRUE(DragDropManager::instance()->dragObjects().isEmpty());
    undo()->undo();
    EXPECT_EQ(objects().size(), before) << "one undo takes all three away";
}

TEST_F(CanvasDrops, ADragThatLeavesLeavesTheObjectsAndTheHistoryAsTheyWere)
{
    // The scene starts with a rectangle in it, so the test also notices if leaving took away an
    // object that was there before the drag.
    open(writeScene(home.path() + "/one.ksprj", canvastest::redRectangle()));
    std::unique_ptr<QMimeData> data(urls({picture(home.path() + "/a.png", {64, 32})}));
    const int before = objects().size();
    const int steps = undo()->position();
    // The size of the history is kept besides the position: a step that was added and then undone
    // would leave the position as it was but not the size.
    const int total = undo()->size();
    ASSERT_TRUE(enter(data.get(), at({300, 300})));
    move(data.get(), at({320, 320}));
    EXPECT_EQ(objects().size(), before + 1);
    leave();
    EXPECT_EQ(objects().size(), before);
    EXPECT_EQ(undo()->position(), steps);
    EXPECT_EQ(undo()->size(), total);
    EXPECT_TRUE(DragDropManager::instance()->dragObjects().isEmpty());
}

TEST_F(CanvasDrops, PayloadsAreReadAsURLsOrLinesAndTheSuffixChoosesTheKind)
{
    open(writeScene(home.path() + "/empty.ksprj", QString()));
    // Both sides are odd, for the check of the truncated half at the end of this test.
    const QString png = picture(home.path() + "/odd.png", {201, 101});
    const QString upper = home.path() + "/logo.SVG";
    const QString lower = home.path() + "/mark.svg";
    // The two files have the same content and differ only in the case of the suffix, so a
    // different kind of object can only come from the name.
    for (const QString& path : {upper, lower}) {
        QFile svg(path);
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='20' height='10' "
                  "fill='red'/></svg>");
    }
    const auto text = [](const QString& t) {
        auto* data = new QMimeData;
        data->setText(t);
        return data;
    };
    // The text names a picture that exists, yet the case expects a refusal: once a URL list is
    // present, even an empty one, the text is not used instead.
    const auto urlsAndText = [](const QString& t) {
        auto* data = new QMimeData;
        data->setUrls({});
        data->setText(t);
        return data;
    };
    // One payload and what it should make. In the first case the middle line holds only a carriage
    // return and makes nothing, which leaves two objects. In the second the first path keeps its
    // carriage return and names no file, so only the SVG is made.
    struct Case {
        const char* what;
        // Handed to a unique_ptr when the loop reaches the case, so each payload may be used in
        // one case only.
        QMimeData* data;
        // Has to be in alphabetical order, because the kinds found are sorted before the
        // comparison. For mark.svg and logo.SVG, dropped in that order, the list is therefore
        // Image, Svg.
        QStringList kinds; // of the objects the drop makes, in order
    } cases[] = {
        {"lines", text(png + "\n\r\n" + upper), {"Image", "Image"}},
        {"a path ending in a carriage return", text(png + "\r\n" + lower), {"Svg"}},
        {"an empty URL list with text", urlsAndText(png), {}},
        {"svg and SVG", urls({lower, upper}), {"Image", "Svg"}},
        {"nothing that exists", urls({home.path() + "/missing.png"}), {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMimeData> data(c.data);
        // Objects of earlier cases stay in the scene, so the new ones are found as those missing
        // from this list.
        const QList<KStudio::BaseEditor*> earlier = objects();
        const int before = earlier.size();
        const int steps = undo()->position();
        const bool accepted = enter(data.get(), at({500, 500}));
        // The answer is already due on entering: a payload is accepted exactly when the drop would
        // make at least one object.
        EXPECT_EQ(accepted, !c.kinds.isEmpty()) << c.what;
        if (!accepted) {
            EXPECT_EQ(objects().size(), before) << c.what;
            continue;
        }
        move(data.get(), at({500, 500}));
        drop(data.get(), at({500, 500}));
        QStringList kinds;
        for (KStudio::BaseEditor* object : objects())
            if (!earlier.contains(object))
                kinds << object->typeName();
        kinds.sort();
        EXPECT_EQ(kinds.join(",").toStdString(), c.kinds.join(",").toStdString()) << c.what;
        EXPECT_EQ(undo()->position(), steps + 1) << c.what;
    }

    // An odd width: the object's centre is the placeholder's corner plus the truncated half.
    std::unique_ptr<QMimeData> odd(urls({png}));
    ASSERT_TRUE(enter(odd.get(), at({800, 600})));
    move(odd.get(), at({810, 610}));
    // Taken before the drop, which removes the placeholder.
    const QPointF corner = position(DragDropManager::instance()->dragObjects().first());
    drop(odd.get(), at({810, 610}));
    QList<KStudio::BaseEditor*> selected;
    studio->sceneManager()->getSelection()->getSelection(selected, true, false);
    // value(0) gives null for an empty selection, where first() would assert, so the check below
    // can report the failure.
    KStudio::BaseEditor* made = selected.value(0);
    ASSERT_NE(made, nullptr) << "the new object is selected";
    // 201 / 2 and 101 / 2 are truncated to 100 and 50. With exact halves the centre would be at
    // (100.5, 50.5) from the corner.
    EXPECT_EQ(position(made), corner + QPointF(100, 50));
}

TEST_F(CanvasDrops, WithSnappingOnAPlaceholderEdgeNearAGuideJumpsOntoItAndTheGuideShows)
{
    open(writeScene(home.path() + "/empty.ksprj", QString()));
    KStudio::Guide guide;
    guide.orientation = Qt::Vertical;
    guide.position = QPointF(1000, 0);
    scene()->setGuides({guide});
    viewManager()->showGuides(true);
    viewManager()->snap(true);
    // The grid size serves as the snapping distance. It has to be more than one unit here, since a
    // third of it must still be a visible gap between edge and guide.
    const double tolerance = viewManager()->gridSize();
    ASSERT_GT(tolerance, 1.0);
    std::unique_ptr<QMimeData> data(urls({picture(home.path() + "/a.png", {200, 100})}));
    // The left edge a little short of the guide, well within the tolerance.
    const QPoint near = at({1000 + 100 - tolerance / 3, 500});
    ASSERT_TRUE(enter(data.get(), near));
    // With a tolerance of 30 the pointer would be at x = 1090 and the left edge of the 200 wide
    // placeholder at 990, ten short of the guide. Snapping then moves the edge to 1000.
    move(data.get(), near);
    const QPointF snapped = position(DragDropManager::instance()->dragObjects().first());
    EXPECT_NEAR(snapped.x(), 1000, 0.01) << "the left edge on the guide";
    ASSERT_FALSE(viewManager()->containGuides().isEmpty());
    EXPECT_EQ(viewManager()->containGuides().first().position.x(), 1000);
    // Without snapping the centre stays under the pointer.
    viewManager()->snap(false);
    // The same pointer position again: the placeholder returns to it, so the earlier jump left no
    // lasting offset.
    move(data.get(), near);
    EXPECT_EQ(position(DragDropManager::instance()->dragObjects().first()),
              view()->mapToScene(near) - QPointF(100, 50));
    // Ends the drag while its data still exists and empties the manager, which is reached through
    // a single instance and would otherwise keep the placeholder.
    leave();
}

// Outputs.

namespace {

// A receiver of the tree's NDI runtime connected to the one sender it finds.
class Receiver {
public:
    // The library is borrowed, not owned. The Runtime it comes from must outlive this object,
    // whose destructor still calls into it.
    explicit Receiver(NDIlib_v4* lib) : m_lib(lib) {}
    // Copes with a receiver that never connected: each handle is released only if it was created.
    ~Receiver()
    {
        if (m_recv)
            m_lib->recv_destroy(m_recv);
        if (m_finder)
            m_lib->find_destroy(m_finder);
    }
    // The first sender announced within timeoutMs; its name kept.
    bool connect(int timeoutMs = 10000)
    {
        // The first setting includes sources on the same machine. The tests need it, since the
        // sender runs in this very process.
        NDIlib_find_create_t settings{true, nullptr, nullptr};
        m_finder = m_lib->find_create_v2(&settings);
        return nditest::waitFor(
            [&] {
                uint32_t count = 0;
                const NDIlib_source_t* sources = m_lib->find_get_current_sources(m_finder, &count);
                if (count < 1)
                    return false;
                // Copied into a QString because the source list belongs to the finder and its
                // pointers do not last beyond the next query.
                name = sources[0].name;
                NDIlib_recv_create_v3_t recv{};
                recv.source = {sources[0].name, sources[0].address};
                recv.color_format = NdiColorUyvyBgra;
                recv.bandwidth = NdiBandwidthHighest;
                recv.recv_name = "canvas test";
                m_recv = m_lib->recv_create_v3(&recv);
                // If no receiver could be made the condition stays false, and the next poll tries
                // again until the time is up.
                return m_recv != nullptr;
            },
            timeoutMs);
    }
    // The next picture, while repaint keeps the canvas painting.
    bool next(const std::function<void()>& repaint, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            // Each pass paints before it waits up to 50 ms for a frame. The time limit is checked
            // only between passes, so the call can overrun it by one pass.
            repaint();
            NDIlib_video_frame_v2_t video{};
            NDIlib_audio_frame_v2_t audio{};
            NDIlib_metadata_frame_t meta{};
            const int got = m_lib->recv_capture_v2(m_recv, &video, &audio, &meta, 50);
            if (got == NdiFrameVideo) {
                width = video.width;
                height = video.height;
                stride = video.line_stride;
                fourcc = video.fourcc;
                // The bytes are copied before the frame is freed, because the buffer belongs to
                // the library and is gone after that.
                bytes.assign(video.data, video.data + ndiFrameBytes(video.fourcc, video.width, video.height, video.line_stride));
                m_lib->recv_free_video_v2(m_recv, &video);
                return true;
            }
            // Sound and metadata are of no interest here, but captured frames must still be given
            // back to the library.
            if (got == NdiFrameAudio)
                m_lib->recv_free_audio_v2(m_recv, &audio);
            if (got == NdiFrameMetadata)
                m_lib->recv_free_metadata(m_recv, &meta);
            QCoreApplication::processEvents();
        }
        return false;
    }
    // Valid only after next() returned true, for a point inside the picture and a format of four
    // bytes per pixel in the order blue, green, red. With a stride of 7680, (300, 200) starts at
    // byte 200 * 7680 + 300 * 4 = 1537200.
    QColor pixel(int x, int y) const
    {
        const uint8_t* p = bytes.data() + size_t(y) * size_t(stride) + size_t(x) * 4;
        return QColor(p[2], p[1], p[0]);
    }
    QString name;
    // These describe the last picture received; each successful next() overwrites them together
    // with the bytes.
    int width = 0, height = 0, stride = 0;
    uint32_t fourcc = 0;
    std::vector<uint8_t> bytes;

private:
    NDIlib_v4* m_lib;
    void* m_finder = nullptr;
    void* m_recv = nullptr;
};

} // namespace

TEST_F(StudioCanvas, TheNdiSwitchSendsTheCanvasPictureUprightFromASenderNamedAfterTheProgram)
{
    nditest::Runtime runtime("CANVASTEST");
    ASSERT_NE(runtime.lib, nullptr);
    open(writeScene(home.path() + "/red.ksprj", canvastest::redRectangle()));
    // Both switches on before the first paint: the NDI output opens, the DeckLink one has no say.
    view()->enableDeckOutput(true);
    view()->enableNdiOutput(true);
    // repaint() paints at once instead of queueing an update, so its effects can be checked on the
    // next line.
    const auto repaint = [&] { view()->viewport()->repaint(); };
    ASSERT_TRUE(waitUntil(
        [&] {
            repaint();
            return view()->outputs() && view()->outputs()->isOpen();
        },
        10000));
    // One device although both switches are on: NDI wins and no board is tried beside it.
    ASSERT_EQ(view()->outputs()->manager()->devices().size(), 1);
    EXPECT_EQ(view()->outputs()->manager()->devices().first()->outputInfo()->deviceType, 2);

    Receiver receiver(runtime.lib);
    ASSERT_TRUE(receiver.connect());
    EXPECT_TRUE(receiver.name.contains(QCoreApplication::applicationName())) << receiver.name.toStdString();
    ASSERT_TRUE(receiver.next(repaint));
    // Frames queued before the picture was drawn may come first: take a later one.
    ASSERT_TRUE(receiver.next(repaint));
    ASSERT_TRUE(receiver.next(repaint));
    EXPECT_EQ(receiver.width, 1920) << receiver.fourcc;
    EXPECT_EQ(receiver.height, 1080);
    // The red rectangle covers (200, 150)-(400, 250), top row first.
    EXPECT_TRUE(canvastest::isRed(receiver.pixel(300, 200))) << receiver.pixel(300, 200).name().toStdString() << " "
                                                              << receiver.pixel(300, 880).name().toStdString();
    // In a flipped picture the rectangle would cover rows 830 to 930, so row 880 would be red.
    EXPECT_FALSE(canvastest::isRed(receiver.pixel(300, 1080 - 200))) << "not upside down";
    EXPECT_FALSE(canvastest::isRed(receiver.pixel(600, 200)));
    const int reads = view()->outputs()->readBacks();
    // Off: no more read-backs, the output is closed and frees its buffer.
    view()->enableDeckOutput(false);
    view()->enableNdiOutput(false);
    EXPECT_FALSE(view()->outputs()->isOpen());
    // Two paints that would each have added to the count if the canvas still read its picture
    // back.
    repaint();
    repaint();
    EXPECT_EQ(view()->outputs()->readBacks(), reads);
    EXPECT_FALSE(view()->outputs()->isOpen());
    EXPECT_EQ(view()->outputs()->bufferBytes(), 0u);
}

TEST_F(StudioCanvas, WithoutTheDeckLinkBoardTheCanvasShowsOnlyItsBackgroundUntilSwitchedOffAndHoldsNoBuffer)
{
    open(writeScene(home.path() + "/red.ksprj", canvastest::redRectangle()));
    const QPointF inside(300, 200);
    // Makes sure the rectangle is visible at this point first, so that its absence below is due to
    // the switch.
    ASSERT_TRUE(canvastest::isRed(at(shot(), inside)));
    view()->enableDeckOutput(true);
    EXPECT_FALSE(canvastest::isRed(at(shot(), inside))) << "no scene picture while the output cannot open";
    EXPECT_FALSE(view()->outputs()->isOpen());
    // A lower bound, as the canvas may paint, and so try to open, more than once before this line.
    EXPECT_GE(view()->outputs()->openings(), 1);
    EXPECT_EQ(view()->outputs()->bufferBytes(), 0u) << "a failed opening frees its buffer";
    const int tries = view()->outputs()->openings();
    shot();
    EXPECT_GT(view()->outputs()->openings(), tries) << "each paint tries again";
    view()->enableDeckOutput(false);
    EXPECT_TRUE(canvastest::isRed(at(shot(), inside)));

    // Remote only repaints: nothing opens.
    const int paints = view()->paints();
    view()->enableRemoteOutput(true);
    EXPECT_TRUE(view()->isRemoteOutputEnabled());
    EXPECT_TRUE(waitUntil([&] { return view()->paints() > paints; }));
    // The one extra opening is the shot taken with the switch still on. The paints since then,
    // remote ones included, added none.
    EXPECT_EQ(view()->outputs()->openings(), tries + 1);
    EXPECT_TRUE(canvastest::isRed(at(shot(), inside)));
}

TEST_F(StudioCanvas, TheReadBackFollowsTheSceneFrameBuffersSize)
{
    nditest::Runtime runtime("CANVASSIZE");
    ASSERT_NE(runtime.lib, nullptr);
    open(writeScene(home.path() + "/red.ksprj", canvastest::redRectangle()));
    view()->enableNdiOutput(true);
    ASSERT_TRUE(waitUntil(
        [&] {
            shot();
            // Being open is not enough here: the buffer is compared with the frame buffer's size,
            // so at least one picture must have been read back.
            return view()->outputs() && view()->outputs()->isOpen() && view()->outputs()->readBacks() > 0;
        },
        10000));
    EXPECT_EQ(view()->outputs()->bufferSize(), studio->sceneManager()->sceneFrameBuffer->size());
    // Four bytes per pixel, 8294400 in all for 1920 x 1080.
    EXPECT_EQ(view()->outputs()->bufferBytes(), size_t(1920) * 1080 * 4);
    // A larger frame buffer than the one the outputs opened with: the buffer grows with it.
    view()->viewportWidget()->makeCurrent();
    GLFramebufferObject larger(QSize(2560, 1440), QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GLenum(GL_RGBA8));
    // The outputs are painted directly with a texture of the test's own, outside the canvas's
    // painting, which is why the GL context had to be made current by hand.
    ASSERT_TRUE(view()->outputs()->paint(larger.texture(), larger.size(), true, true,
                                         KinetEngine::instance()->projectPreset()));
    EXPECT_EQ(view()->outputs()->bufferSize(), QSize(2560, 1440));
    EXPECT_EQ(view()->outputs()->bufferBytes(), size_t(2560) * 1440 * 4);
    GLFramebufferObject smaller(QSize(640, 360), QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GLenum(GL_RGBA8));
    ASSERT_TRUE(view()->outputs()->paint(smaller.texture(), smaller.size(), true, true,
                                         KinetEngine::instance()->projectPreset()));
    // The buffer shrinks too: from 14745600 bytes for 2560 x 1440 down to 921600.
    EXPECT_EQ(view()->outputs()->bufferBytes(), size_t(640) * 360 * 4);
    view()->viewportWidget()->doneCurrent();
    view()->enableNdiOutput(false);
}

TEST_F(StudioCanvas, TheDeckLinkSwitchOpensTheNamedBoardOfTheRuntimeAndKeepsTheScene)
{
    // Our DeckLink runtime with one board of the name the canvas asks for.
    QFile model(home.path() + "/decklink-model.json");
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(R"json({"boards": [{"displayName": "DeckLink Quad (1)", "modelName": "DeckLink Quad", "input": false,
        "output": true, "attributes": {"keyi": true, "keye": true, "vicn": 1, "aicn": 1},
        "inputModes": [], "outputModes": ["1080i59.94", "1080p59.94"]}]})json");
    // Closing writes buffered data out, so the file is complete before its path is handed on.
    model.close();
    qputenv("TQ_DECKLINK_MODEL", model.fileName().toLocal8Bit());
    const QString exe = QFileInfo("/proc/self/exe").canonicalFilePath();
    // The folder is found relative to the test program, not the working directory, so the test can
    // be started from anywhere.
    DecklinkApi::setLibraryFolder(QFileInfo(exe).dir().absoluteFilePath("../runtimes/decklink"));
    open(writeScene(home.path() + "/red.ksprj", canvastest::redRectangle()));
    view()->enableDeckOutput(true);
    ASSERT_TRUE(waitUntil(
        [&] {
            shot();
            return view()->outputs() && view()->outputs()->isOpen();
        },
        10000));
    const OutputInfo* info = view()->outputs()->manager()->devices().first()->outputInfo();
    EXPECT_EQ(info->deviceType, 3);
    EXPECT_EQ(info->deviceName, "DeckLink Quad (1)");
    // The board offers this mode and 1080p59.94; the canvas picks the interlaced one.
    EXPECT_EQ(info->text2, "1080i59.94");
    EXPECT_EQ(info->keyer, 1);
    EXPECT_EQ(info->format, 20);
    const int reads = view()->outputs()->readBacks();
    EXPECT_TRUE(canvastest::isRed(at(shot(), {300, 200}))) << "the scene shows while the output runs";
    EXPECT_GT(view()->outputs()->readBacks(), reads);
    view()->enableDeckOutput(false);
    // The studio goes first, while the settings its board was opened with still stand. Only then
    // are the folder and the environment variable reset, as both apply to the whole process and
    // would reach later tests.
    studio.reset();
    DecklinkApi::setLibraryFolder(QString());
    qunsetenv("TQ_DECKLINK_MODEL");
}

TEST_F(StudioCanvas, NdiSwitchedOffLeavesTheNetworkAndADeckLinkSwitchedOnThenGetsTheCanvasOnItsBoard)
{
    nditest::Runtime runtime("CANVASSWITCH");
    ASSERT_NE(runtime.lib, nullptr);
    ASSERT_TRUE(dltest::loadRuntime(R"json({"boards": [{"displayName": "DeckLink Quad (1)",
        "modelName": "DeckLink Quad", "input": false, "output": true,
        "attributes": {"keyi": true, "keye": true, "vicn": 1, "aicn": 1},
        "inputModes": [], "outputModes": ["1080i59.94"]}]})json"));
    auto stats = dltest::control<TqDeckLinkStatsFn>("TqDeckLinkStats");
    ASSERT_NE(stats, nullptr);
    open(writeScene(home.path() + "/red.ksprj", canvastest::redRectangle()));
    const auto repaint = [&] { view()->viewport()->repaint(); };

    // The Output menu's switches, as the operator toggles them.
    studio->actionNdiOutput->setChecked(true);
    ASSERT_TRUE(waitUntil(
        [&] {
            repaint();
            return view()->outputs() && view()->outputs()->isOpen();
        },
        10000));
    {
        // Lives in a block of its own, so its finder and connection are gone before the sender is
        // switched off.
        Receiver receiver(runtime.lib);
        ASSERT_TRUE(receiver.connect());
        ASSERT_TRUE(receiver.next(repaint));
    }
    studio->actionNdiOutput->setChecked(false);
    // Checked without a paint in between: the toggle itself must close the output.
    EXPECT_FALSE(view()->outputs()->isOpen()) << "switched off, the output closes at once";
    // A finder made now sees no sender of the canvas.
    NDIlib_find_create_t settings{true, nullptr, nullptr};
    void* finder = runtime.lib->find_create_v2(&settings);
    // Gives the new finder time to discover senders. Without the wait a count of zero would prove
    // nothing.
    QTest::qWait(500);
    uint32_t announced = 0;
    runtime.lib->find_get_current_sources(finder, &announced);
    runtime.lib->find_destroy(finder);
    EXPECT_EQ(announced, 0u) << "the NDI source is no longer announced";

    int64_t shownBefore = 0, in = 0, dropped = 0;
    // Only the count of pictures shown matters; the value from before the switch is the base for
    // the comparison at the end.
    stats(0, &in, &shownBefore, &dropped);
    studio->actionDecklinkOutput->setChecked(true);
    ASSERT_TRUE(waitUntil(
        [&] {
            repaint();
            // No null check is needed this time, as the outputs object exists since the NDI part
            // of the test.
            return view()->outputs()->isOpen();
        },
        10000));
    ASSERT_EQ(view()->outputs()->manager()->devices().size(), 1);
    EXPECT_EQ(view()->outputs()->kind(), CanvasOutputs::Kind::DeckLink);
    EXPECT_EQ(view()->outputs()->manager()->devices().first()->outputInfo()->deviceType, 3) << "not the NDI sender";
    EXPECT_TRUE(canvastest::isRed(at(shot(), {300, 200}))) << "the scene shows while the board plays";
    // The board plays the canvas's pictures out.
    EXPECT_TRUE(waitUntil(
        [&] {
            repaint();
            int64_t shown = 0;
            stats(0, &in, &shown, &dropped);
            // A rising count on the board proves that pictures really go out, which an open output
            // alone would not.
            return shown > shownBefore;
        },
        10000));
    studio->actionDecklinkOutput->setChecked(false);
    EXPECT_FALSE(view()->outputs()->isOpen());
    // The canvas is destroyed before the boards are removed, so nothing of it still holds one.
    studio.reset();
    dltest::removeBoards();
    DecklinkApi::setLibraryFolder(QString());
}
