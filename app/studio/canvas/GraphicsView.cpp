#include "app/studio/canvas/GraphicsView.h"

#include "app/studio/canvas/CanvasOutputs.h"
#include "app/studio/canvas/DragDropManager.h"
#include "app/studio/canvas/ViewManager.h"
#include "app/render/ViewPace.h"
#include "app/render/linux/SubBufferCopy.h"
#include "app/studio/library/ListViewInterfaces.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/canvas/TrackerItem.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/CreatePathEditor.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/values/ScenePresets.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/gl/TexturePainter.h"
#include "libwidgets/style/DarkUX.h"
#include "libwidgets/widgets/WidgetPalette.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QGLWidget>
#include <QMetaObject>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>
#include <QtMath>
#include <QSettings>
#include <QStyleOptionGraphicsItem>
#include <cmath>

namespace {

QMutex* canvasChangeMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

LibKinetStudio* library()
{
    return LibKinetStudio::instance();
}

KStudio::SceneManager* document()
{
    LibKinetStudio* studio = library();
    return studio ? studio->sceneManager() : nullptr;
}

bool internalMode()
{
    LibKinetStudio* studio = library();
    return studio && studio->internalMode();
}

ISystemManager* systemManager()
{
    LibKinetStudio* studio = library();
    return studio ? studio->systemManager() : nullptr;
}

IActions* studioActions()
{
    LibKinetStudio* studio = library();
    return studio ? studio->actions : nullptr;
}

// The checkerboard colours of the background setting: base and squares.
void checkerColours(int setting, QColor* base, QColor* square)
{
    if (setting != 0) {
        *base = QColor(233, 233, 233);
        *square = QColor(203, 203, 203);
        return;
    }
    DarkUX* look = DarkUX::instance();
    *base = look ? look->color(0) : QColor(255, 255, 255);
    *square = look ? look->color(1) : QColor(204, 204, 204);
}

struct ToolLook {
    bool setsCursor;
    Qt::CursorShape cursor;
    QGraphicsView::DragMode dragMode;
    bool interactive;
    bool endsPenPath;
};

// Indexed by TOOL_TYPE.
const ToolLook kTools[] = {
    {true, Qt::ArrowCursor, QGraphicsView::NoDrag, true, true},         // Select
    {true, Qt::ArrowCursor, QGraphicsView::NoDrag, true, false},        // EditPoint
    {true, Qt::ArrowCursor, QGraphicsView::NoDrag, true, false},        // EditGradient
    {false, Qt::ArrowCursor, QGraphicsView::ScrollHandDrag, false, true}, // Pan
    {true, Qt::IBeamCursor, QGraphicsView::NoDrag, true, true},         // Text
    {true, Qt::CrossCursor, QGraphicsView::NoDrag, true, true},         // Rectangle
    {true, Qt::CrossCursor, QGraphicsView::NoDrag, true, true},         // Ellipse
    {true, Qt::CrossCursor, QGraphicsView::NoDrag, true, true},         // Polygon
    {true, Qt::CrossCursor, QGraphicsView::NoDrag, true, true},         // Star
    {true, Qt::CrossCursor, QGraphicsView::NoDrag, true, true},         // Curve
};

// Lets go of the canvas lock the paint under way holds (none outside a paint) while the view
// draws what is its own, and takes it again at the end of the scope.
class OwnDrawing {
public:
    explicit OwnDrawing(QMutex* paintLock) : m_lock(paintLock)
    {
        if (m_lock)
            m_lock->unlock();
    }
    ~OwnDrawing()
    {
        if (m_lock)
            m_lock->lock();
    }
    OwnDrawing(const OwnDrawing&) = delete;
    OwnDrawing& operator=(const OwnDrawing&) = delete;

private:
    QMutex* m_lock;
};

// The GL viewport, whose paint shows its picture itself once it has let go of the canvas lock.
class CanvasViewport : public QGLWidget {
public:
    CanvasViewport(const QGLFormat& format, QWidget* parent, QGLWidget* share) : QGLWidget(format, parent, share)
    {
        setAutoBufferSwap(false);
    }
};

QPen toolPen(const QColor& colour)
{
    QPen pen(colour, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

} // namespace

GraphicsView::GraphicsView(QWidget* parent) : QGraphicsView(parent), DragDrop(KStudio::HandlerCanvas)
{
    setObjectName(QStringLiteral("graphicsView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setOptimizationFlag(QGraphicsView::IndirectPainting, true);
    setAcceptDrops(true);
    m_mixPace.setSingleShot(true);
    connect(&m_mixPace, &QTimer::timeout, this, &GraphicsView::repaintForMix);
    // The mix sampled down to the canvas's size on the exchange's own thread is shown once it is
    // ready (the exchange's end, in the destructor, waits for this call).
    m_liveMix.onSampled([this] { QMetaObject::invokeMethod(this, [this] { followLiveMix(); }, Qt::QueuedConnection); });
}

GraphicsView::~GraphicsView()
{
    if (KinetEngine* engine = KinetEngine::instance())
        engine->removeVideoRender(this);
    if (m_viewportWidget)
        m_viewportWidget->makeCurrent();
    m_backgroundCache.reset();
    m_sceneLayer.clear();
    m_thumbnailCopy.reset();
    m_outputs.reset();
    m_liveMix.clear();
    if (m_viewportWidget)
        m_viewportWidget->doneCurrent();
    qDebug() << "destroy GraphicsView";
}

bool GraphicsView::initialize(const QGLFormat& format, QGLWidget* share, int)
{
    // A share group of its own: the engine's pictures reach it through memory
    // (PictureExchange), and the window's thread and the engine's never drive the driver on one
    // share group at once.
    m_viewportWidget = new CanvasViewport(format, this, nullptr);
    m_studioContext = share;
    setViewport(m_viewportWidget);
    m_viewportWidget->setAutoFillBackground(false);
    m_viewportWidget->setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_MouseTracking);
    viewport()->setMouseTracking(true);
    m_embedded = internalMode();
    // The studio's own engine's context stays the one the window's thread has current between
    // paints (the scene's objects are made and let go of in it).
    if (!m_embedded && share)
        share->makeCurrent();
    return true;
}

GraphicsView::ContextScope::ContextScope(GraphicsView* view)
    : m_viewport(view ? view->m_viewportWidget : nullptr), m_fallback(view ? view->m_studioContext : nullptr),
      m_previous(QOpenGLContext::currentContext()), m_previousSurface(m_previous ? m_previous->surface() : nullptr)
{
    if (!m_viewport || !m_viewport->isValid())
        return;
    m_viewport->makeCurrent();
    m_ok = QGLContext::currentContext() == m_viewport->context();
}

GraphicsView::ContextScope::~ContextScope()
{
    if (!m_viewport)
        return;
    const QGLContext* canvas = m_viewport->context();
    QOpenGLContext* own = canvas ? canvas->contextHandle() : nullptr;
    if (m_previous && m_previous != own && m_previousSurface)
        m_previous->makeCurrent(m_previousSurface);
    else if (m_fallback && m_fallback->isValid())
        m_fallback->makeCurrent();
}

void GraphicsView::createResource(int) {}

void GraphicsView::invalidateBackgroundCache()
{
    m_backgroundDirty = true;
}

void GraphicsView::setGraphicsScene(KStudio::GraphicsScene* scene)
{
    // What the canvas painted and left for the scene icons was of the scene shown before: the
    // scene list makes its entries anew with each scene shown, the document may go once the
    // canvas lets go of it (another may then come at its address), and another document's
    // pictures are counted from one again, so an old count would pass for the new scene's.
    m_paintedDocument = nullptr;
    m_paintedPicture = 0;
    m_copiedDocument = nullptr;
    m_copiedPicture = 0;
    m_thumbnailWanted = true;
    m_sceneLayer.forget();
    m_scene = scene;
    setScene(scene);
    invalidateBackgroundCache();
    if (scene)
        fitInWindow(m_fitZoom);
}

unsigned GraphicsView::pictures() const
{
    // Only the mix the canvas shows behind the scene (named at its last paint), and only for a
    // frame whose picture of it the canvas is to copy: a mix it does not show, or a picture of it
    // the canvas's pace passes over, would be drawn at every frame the engine mixes, for nothing,
    // and keep the engine from letting a lone source stand for it (the program on the direct road:
    // a moving program drawn at every frame costs the software rasteriser two full-frame passes
    // a frame, where the canvas shows a picture of it at the views' pace).
    // The program, while a lone source is it, is taken as the engine samples that source's
    // picture to the frame's size on the CPU: neither a read-back of the whole mix nor a scaling
    // of it is made for the canvas then.
    if (!m_liveMixWanted.load())
        return SourcePictures;
    switch (m_liveMixIndex.load()) {
    case 0:
        return SourcePictures | ProgramPicture | ProgramBytes;
    case 1:
        return SourcePictures | CleanProgramPicture | ProgramBytes;
    case 2:
    case 4:
        return SourcePictures | PreviewPicture;
    case 3:
        return SourcePictures | DelayedPicture;
    default:
        return SourcePictures;
    }
}

QSize GraphicsView::programBytesSize() const
{
    const quint64 size = m_liveMixSize.load();
    return size ? QSize(int(size >> 32), int(size & 0xffffffffu)) : QSize();
}

// Tools.

void GraphicsView::applyTool(int tool)
{
    const ToolLook& look = kTools[tool];
    if (look.setsCursor)
        setCursor(QCursor(look.cursor));
    setDragMode(look.dragMode);
    setInteractive(look.interactive);
    if (look.endsPenPath)
        if (KStudio::CreatePathEditor* pen = createPathEditor(false))
            pen->finish();
}

void GraphicsView::setSelectTool(QAction* action)
{
    if (!action)
        return;
    QMutexLocker lock(canvasChangeMutex());
    const int tool = action->data().toInt();
    if (tool >= ToolSelect && tool <= ToolCurve)
        applyTool(tool);
    m_toolType = tool;
    if (tool != ToolHand)
        m_lastToolType = tool;
    if (tool != ToolText) {
        KStudio::SceneManager* manager = document();
        for (QGraphicsItem* item : items()) {
            auto* text = dynamic_cast<KStudio::TextEditor*>(item);
            if (!text || text->editorType() != 107)
                continue;
            text->setTextInteractionFlags(Qt::NoTextInteraction);
            if (text->toPlainText().isEmpty() && manager) {
                // One empty text at a time: the scan stops at the first.
                manager->destroyEditorObject(text, true);
                break;
            }
        }
    }
    if (ViewManager* view = ViewManager::instance())
        view->setLastCursor(cursor());
    update();
}

void GraphicsView::setSelectTool(TOOL_TYPE tool)
{
    IActions* record = studioActions();
    if (!record || !record->toolGroup)
        return;
    for (QAction* action : record->toolGroup->actions()) {
        if (action->data().toInt() != int(tool))
            continue;
        m_toolType = tool;
        action->activate(QAction::Trigger);
        return;
    }
}

void GraphicsView::selectionChanged()
{
    if (!m_scene)
        return;
    const QList<QGraphicsItem*> selected = m_scene->selectedItems();
    if (selected.isEmpty())
        return;
    auto* node = dynamic_cast<KStudio::NodeEditor*>(selected.first());
    IActions* record = studioActions();
    QAction* editPoint = record ? record->actionToolEditPoint : nullptr;
    if (node && node->editable()) {
        if (editPoint)
            editPoint->setEnabled(true);
        return;
    }
    if (editPoint)
        editPoint->setEnabled(false);
    if (m_toolType == ToolEditPoint)
        static_cast<IGraphicsView*>(this)->setSelectTool(ToolSelect);
}

KStudio::CreatePathEditor* GraphicsView::createPathEditor(bool make)
{
    KStudio::SceneManager* manager = document();
    if (!manager)
        return nullptr;
    if (make)
        return KStudio::CreatePathEditor::find(manager);
    auto* pen = dynamic_cast<KStudio::CreatePathEditor*>(
        manager->findObjectName(QStringLiteral("CreatePath"), KStudio::EditorCreatePath));
    return pen && pen->editorType() == KStudio::EditorCreatePath ? pen : nullptr;
}

void GraphicsView::setCursor(const QCursor& cursor)
{
    QWidget::setCursor(cursor);
}

void GraphicsView::update()
{
    if (m_scene && !internalMode())
        m_scene->update(QRectF());
}

// Zoom and fit.

void GraphicsView::fitInWindow(bool isFitZoom)
{
    if (!m_scene)
        return;
    const QSize frame = m_scene->frameSize();
    const QSize canvas = KStudio::GraphicsScene::canvasSize();
    ViewManager* view = ViewManager::instance();
    const bool rulers = view && view->isShowRulers();
    const double W = frame.width(), H = frame.height();
    const auto s = [this] { return transform().m11(); };
    double cx = canvas.width() / 2;
    double cy = canvas.height() / 2;
    if (!isFitZoom) {
        if (rulers) {
            cx -= (16 / s()) * 0.5;
            cy -= (16 / s()) * 0.5;
        }
        centerOn(QPointF(cx, cy));
        return;
    }
    // A degenerate zoom (a fit into a viewport of no height) would never fit again: the fit
    // starts from 1:1.
    if (!(s() > 0) || !std::isfinite(s()))
        resetTransform();
    double m = H / 30.0;
    if (rulers)
        m += 16;
    const double x = -m - leftInset / s();
    fitInView(QRectF(x, -m, W + m - x, H + 2 * m), Qt::KeepAspectRatio);
    if (rulers) {
        cx -= (16 / s()) * 0.5;
        cy -= (16 / s()) * 0.5;
        view->resize(size());
    }
    centerOn(QPointF(cx - (leftInset / s()) * 0.5, cy));
    const double z = s();
    if (view)
        view->viewConverter()->setZoom(z);
    emit zoomChange(0);
    emit zoomLabelUpdate(devicePixelRatio() * z);
}

double GraphicsView::setZoom(float value)
{
    const int dpr = devicePixelRatio();
    ViewManager* view = ViewManager::instance();
    double scaleFactor = 0;
    if (value > 0) {
        resetTransform();
        scaleFactor = value / 100.0 / dpr;
        scale(scaleFactor, scaleFactor);
    } else if (m_scene) {
        const bool rulers = view && view->isShowRulers();
        const QSize frame = m_scene->frameSize();
        const QSize canvas = KStudio::GraphicsScene::canvasSize();
        double m = frame.height() / 30.0;
        if (rulers)
            m += 16;
        fitInView(QRectF(-m, -m, frame.width() + 2 * m, frame.height() + 2 * m), Qt::KeepAspectRatio);
        double cx = canvas.width() / 2;
        double cy = canvas.height() / 2;
        if (rulers) {
            cx -= (16 / transform().m11()) * 0.5;
            cy -= (16 / transform().m11()) * 0.5;
        }
        centerOn(QPointF(cx, cy));
        scaleFactor = transform().m11();
    } else {
        scaleFactor = transform().m11();
    }
    if (view)
        view->viewConverter()->setZoom(scaleFactor);
    return dpr * scaleFactor;
}

// Engine frames.

void GraphicsView::mixingFinished()
{
    QMetaObject::invokeMethod(this, "updateSceneInteranl", Qt::QueuedConnection);
}

void GraphicsView::picturesPublished()
{
    QMetaObject::invokeMethod(this, "showPublishedPicture", Qt::QueuedConnection);
}

void GraphicsView::showPublishedPicture()
{
    // The scene's new picture reached the window between two frames: painted now, not at the
    // next frame's look.
    ISystemManager* host = systemManager();
    if (!document() || !m_scene || (host && host->isPlay()) || !pictureBehind())
        return;
    ++m_pictureRepaints;
    viewport()->update();
}

void GraphicsView::updateSceneInteranl()
{
    if (!document() || !m_scene)
        return;
    // The next new picture of the mix is copied once the canvas shows the newest copy and its
    // pace lets the next one go by the time the engine's next frame has copied it.
    KinetEngine* engine = KinetEngine::instance();
    if (showsLiveMix() && !liveMixBehind() && engine &&
        ViewPace::copyDue(m_mixShown.isValid() ? m_mixShown.elapsed() : -1,
                          engine->projectPreset()->videoOutput()->frameRate))
        m_liveMixWanted.store(true);
    ISystemManager* host = systemManager();
    if (host && host->isPlay())
        return;
    if (!internalMode() && host) {
        if (IKinetListView* kinets = host->kinetListView())
            kinets->updateSceneInteranl();
        if (ISceneListView* scenes = host->sceneListView())
            scenes->updateSceneInteranl();
    }
    ++m_frameRepaints;
    // Only the viewport: a repaint of the canvas scene would count as a change of the scene,
    // and its player would draw it again for nothing.
    // The preview outputs take a picture at every frame, as they took it from every paint.
    if (pictureBehind() || m_deckOutputEnabled || m_ndiOutputEnabled) {
        ++m_pictureRepaints;
        viewport()->update();
    } else {
        followLiveMix();
    }
}

void GraphicsView::followLiveMix()
{
    ISystemManager* host = systemManager();
    if (!document() || !m_scene || (host && host->isPlay()))
        return;
    // A newer picture of the mix is sampled down to the canvas's size now, after the engine's
    // frame (the software rasteriser's threads done drawing it), on the exchange's own thread,
    // which tells the canvas when it is ready.
    if (showsLiveMix())
        m_liveMix.sampleNewest();
    if (!liveMixBehind() || m_mixPace.isActive())
        return;
    // A moving mix behind a still scene is shown at the pace the switcher's views show moving
    // pictures (what a person follows), its last picture once it stands still.
    const int wait = ViewPace::wait(m_mixShown.isValid() ? m_mixShown.elapsed() : -1, true, false);
    if (wait > 0)
        m_mixPace.start(wait);
    else
        repaintForMix();
}

void GraphicsView::repaintForMix()
{
    if (!m_scene || !liveMixBehind())
        return;
    ++m_pictureRepaints;
    // A new picture of the mix changes the frame alone: the margin, the rulers and what the view
    // draws there stay as they are.
    const QRect frame =
        mapFromScene(QRectF(QPointF(0, 0), QSizeF(m_scene->frameSize()))).boundingRect().adjusted(-1, -1, 1, 1) &
        viewport()->rect();
    // Qt paints a double-buffered GL widget whole for an update of any part of it, so the frame
    // is painted here, at once, by a paint of its own: what the back buffer holds around it is
    // what the window shows, put there by the last paint, where a part is put on the window alone
    // and the window was painted whole at its size (else Qt paints it whole). A window not on
    // the screen (minimised) gets no paint until Qt shows it again.
    const QWindow* shown = window()->windowHandle();
    if (m_copiesParts && m_viewportWidget && m_viewportWidget->isVisible() && shown && shown->isExposed() &&
        m_swappedAt == windowPixels() && !frame.isEmpty()) {
        QPaintEvent paint(frame);
        QCoreApplication::sendEvent(viewport(), &paint);
        return;
    }
    viewport()->update(frame);
}

unsigned GraphicsView::drawnPictures() const
{
    KStudio::SceneManager* manager = document();
    return manager ? manager->sceneFramesDrawn.load() : 0u;
}

bool GraphicsView::pictureBehind() const
{
    // Behind the copy that has reached the window, not the picture drawn: a paint before the
    // copy of the newest picture has come would show the one before it again, and hold back the
    // paint that shows it.
    KStudio::SceneManager* manager = document();
    return manager != m_paintedDocument ||
           (manager && unsigned(manager->scenePicture.publishedSerial()) != m_paintedPicture);
}

int GraphicsView::liveMixIndex() const
{
    if (!m_embedded || !internalMode())
        return -1;
    KStudio::SceneManager* manager = document();
    KStudio::SceneEditor* scene = manager ? manager->currentScene() : nullptr;
    if (!scene)
        return -1;
    const KStudio::VirtualPreset preset = scene->virtualPreset();
    if (preset.layoutType < 0 || preset.layoutIndex < 0 || preset.layoutIndex >= TextureManager::MixCount)
        return -1;
    return preset.layoutIndex;
}

void GraphicsView::mixing()
{
    // The engine's processing thread, inside its frame: the mix the canvas shows behind the
    // scene is copied for it while the canvas is shown (it names the mix at each paint).
    const int index = m_liveMixIndex.load();
    KinetEngine* engine = index >= 0 ? KinetEngine::instance() : nullptr;
    TextureManager* textures = engine ? engine->textureManager() : nullptr;
    // Copied only when it was drawn again (whoever draws a mix stamps it), not every frame; the
    // offer publishes a copy read in an earlier frame.
    // On a GPU scaled to the size the canvas shows it at first, so that a canvas smaller than the
    // project copies and uploads no more than it shows. A software rasteriser scales by drawing
    // the picture on the CPU, filtered: that costs it more than the read and upload of the whole
    // picture do and the canvas's draw then saves, so there the mix is copied at its own size and
    // sampled down to the canvas's size on a thread of the exchange's own after the frame
    // (PictureSampler), and the window uploads the small picture: two passes over memory that cost
    // less than the filtered draw of the whole picture they spare the software rasteriser at
    // every paint, and neither the window's thread nor the engine's makes them.
    GLFramebufferObject* mix = textures ? textures->fbos(index) : nullptr;
    if (!mix)
        return;
    const quint64 size = m_liveMixSize.load();
    const QSize scaledTo = engine->conversionPath() == ConversionPath::Gpu
                               ? QSize(int(size >> 32), int(size & 0xffffffffu))
                               : QSize();
    if (!m_liveMixWanted.load()) {
        m_liveMix.collect(); // a copy under way is published all the same
        return;
    }
    // The program's own picture on the CPU where the frame's program was a lone source: the
    // program and the clean program alike then. Taken at the size the canvas asks for now (at
    // most the mix's); a picture taken at another (a clip standing since the canvas was zoomed)
    // is the mix's picture too, read at its whole size.
    if (index == 0 || index == 1) {
        QSize bytesSize;
        quint64 stamp = 0;
        FrameBytes bytes = engine->programBytes(&bytesSize, &stamp);
        const QSize asked = programBytesSize();
        const QSize wanted =
            asked.width() > mix->width() || asked.height() > mix->height() ? mix->size() : asked;
        if (bytes && bytesSize == wanted) {
            if (m_liveMix.offerBytes(std::move(bytes), bytesSize, stamp, true))
                m_liveMixWanted.store(false);
            return;
        }
    }
    if (m_liveMix.offer(mix, textures->mixDraws(index), QRect(), scaledTo))
        m_liveMixWanted.store(false);
}

bool GraphicsView::liveMixBehind() const
{
    // A new picture of the mix, or the same one copied at the canvas's new size.
    if (!showsLiveMix())
        return false;
    QSize size;
    const quint64 serial = m_liveMix.newestFor(liveMixTakenAt(), &size);
    return serial != 0 && (serial != m_paintedLiveMix || size != m_paintedLiveMixSize);
}

QSize GraphicsView::liveMixTakenAt() const
{
    return m_scene && m_viewportWidget ? framePixels() : QSize();
}

void GraphicsView::hideEvent(QHideEvent* event)
{
    // A canvas not shown has no mix copied for it.
    m_liveMixIndex.store(-1);
    QGraphicsView::hideEvent(event);
}

bool GraphicsView::thumbnailCurrent() const
{
    KStudio::SceneManager* manager = document();
    return manager && manager == m_copiedDocument && m_copiedPicture == drawnPictures();
}

void GraphicsView::requestThumbnail()
{
    // Inside the program no copy is made (copyForIcons).
    KStudio::SceneManager* manager = document();
    if (internalMode() || !manager || thumbnailCurrent())
        return;
    m_thumbnailWanted = true;
    // No paint is asked for the copy: a canvas behind the newest copy of the scene's picture
    // paints for it anyway and leaves the copy then; one that shows it has it copied now, from
    // the texture its paint uploaded.
    if (manager != m_paintedDocument || pictureBehind())
        return;
    const ContextScope context(this);
    if (!context.ok())
        return;
    const KStudio::PictureExchange::Taken picture = manager->scenePicture.take();
    if (unsigned(picture.serial()) == m_paintedPicture)
        copyForIcons(picture);
}

// Preview outputs.

void GraphicsView::repaintForSwitch()
{
    ISystemManager* host = systemManager();
    if ((host && host->isPlay()) || !m_scene)
        return;
    m_scene->update(QRectF());
}

void GraphicsView::enableDeckOutput(bool on)
{
    m_deckOutputEnabled = on;
    closeUnusedOutputs();
    repaintForSwitch();
}

void GraphicsView::enableNdiOutput(bool on)
{
    m_ndiOutputEnabled = on;
    closeUnusedOutputs();
    repaintForSwitch();
}

void GraphicsView::closeUnusedOutputs()
{
    // With both switches off the output ends now, whether or not a paint follows (none does
    // while the studio plays); a switch to the other kind is made by the next paint.
    if (m_outputs && !m_deckOutputEnabled && !m_ndiOutputEnabled)
        m_outputs->close();
}

void GraphicsView::enableRemoteOutput(bool on)
{
    m_remoteOutputEnabled = on;
    repaintForSwitch();
}

void GraphicsView::updateScene()
{
    ISystemManager* host = systemManager();
    if ((host && host->isPlay()) || !m_scene)
        return;
    m_scene->update(QRectF());
}

void GraphicsView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    m_pixelRatio = metric(QPaintDevice::PdmDevicePixelRatioScaled) / 65536.0;
    fitInWindow(m_fitZoom);
    if (ViewManager* view = ViewManager::instance())
        view->resize(event->size());
}

// Painting.

void GraphicsView::updateCacheBackground()
{
    QColor base, square;
    checkerColours(QSettings().value(QStringLiteral("ks.background.color"), 0).toInt(), &base, &square);
    const QSize frame = m_scene ? m_scene->frameSize() : KStudio::GraphicsScene::canvasSize();
    m_cacheRect = transform().mapRect(QRect(QPoint(0, 0), frame));
    m_backgroundCache.reset();
    const QSize size(int(m_cacheRect.width() * m_pixelRatio), int(m_cacheRect.height() * m_pixelRatio));
    if (size.width() <= 0 || size.height() <= 0)
        return;
    m_backgroundCache = std::make_unique<GLFramebufferObject>(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                                              GLenum(GL_RGBA8));
    // Beyond the GPU's size limit (a deep zoom) the frame buffer stays incomplete: the margin
    // colour shows instead, and the cache is kept so that paints do not retry at this zoom.
    if (!m_backgroundCache->isValid())
        return;
    QPixmap tile(16, 16);
    tile.fill(base);
    {
        QPainter tilePainter(&tile);
        tilePainter.fillRect(QRect(0, 0, 8, 8), square);
        tilePainter.fillRect(QRect(8, 8, 16, 16), square);
    }
    QPainter painter(m_backgroundCache.get());
    painter.scale(m_pixelRatio, m_pixelRatio);
    painter.fillRect(m_cacheRect, QBrush(tile));
    ++m_backgroundBuilds;
}

void GraphicsView::drawBackground(QPainter* painter, const QRectF& exposed)
{
    m_paintDrew = true;
    m_pictureShown = true;
    // All of it the canvas's own: the margin, the checkerboard, and the copies of the live mix
    // behind the scene and of the scene picture that this paint holds.
    const OwnDrawing own(m_paintLock);
    const QColor margin = WidgetPalette::window(-10);
    if (!m_scene) {
        painter->fillRect(exposed, margin);
        return;
    }
    const QTransform saved = painter->transform();
    // The frame where the scene picture lands, in the view's pixels.
    const QRectF frame = saved.mapRect(QRectF(QPointF(0, 0), QSizeF(m_scene->frameSize())));
    painter->resetTransform();
    // The margin only: the frame is written whole below.
    const QRegion margins = QRegion(saved.mapRect(exposed).toAlignedRect()) - QRegion(frame.toAlignedRect());
    for (const QRect& part : margins)
        painter->fillRect(part, margin);
    if (transform().m11() != m_cacheScale || !m_backgroundCache || m_backgroundDirty) {
        m_backgroundDirty = false;
        m_cacheScale = transform().m11();
        updateCacheBackground();
    }
    const KStudio::PictureExchange::Taken* scene = shownScenePicture();
    KStudio::TextureLayer layers[3];
    // The checkerboard, made in the frame's pixels from its whole-pixel corner: its squares stay
    // whole where the frame's edge falls between pixels. A live mix opaque all over (as a mix of
    // pictures that fill the frame is) hides it wholly: then it is not read at all, a third of
    // the pass's reads, and the dearest on the software rasteriser.
    const QPointF corner = mapFromScene(QPointF(0, 0));
    const bool hidden = m_paintLiveMix && !m_paintLiveMix->isNull() && m_paintLiveMix->opaque();
    if (m_backgroundCache && m_backgroundCache->isValid() && !hidden) {
        const QSize size = m_backgroundCache->size();
        const QPointF from = (frame.topLeft() - corner) * m_pixelRatio;
        layers[0] = {m_backgroundCache->texture(), size,
                     QRectF(from.x(), size.height() - from.y(), frame.width() * m_pixelRatio,
                            -frame.height() * m_pixelRatio),
                     true, QRectF()};
    }
    if (m_paintLiveMix && !m_paintLiveMix->isNull()) {
        // The mix keeps its top row in row 0, as the scene picture does. Taken at the frame's
        // size in pixels, its texels are drawn whole: each lands on its pixel, but for the
        // fraction of a pixel the frame's edge may lie off the pixels' grid, and the software
        // rasteriser reads the nearest texel for a fraction of what a filtered read costs it.
        const QSize size = m_paintLiveMix->size();
        if (m_paintedLiveMix != m_paintLiveMix->serial())
            m_mixShown.start();
        m_paintedLiveMix = m_paintLiveMix->serial();
        m_paintedLiveMixSize = size;
        if (!m_paintLiveMix->drawn().isEmpty())
            layers[1] = {m_paintLiveMix->texture(), size, QRectF(QPointF(0, 0), QSizeF(size)),
                         size == framePixels(), QRectF(m_paintLiveMix->drawn())};
    }
    // The scene picture fills the frame (its size is the frame's); read only where it holds
    // anything (a title often covers little of it). Over a live mix it is drawn after the mix,
    // from its copy at the frame's size, where that holds anything: the mix changes at every
    // picture, the scene seldom.
    const bool sceneLayer = m_paintSceneLayer && scene;
    if (scene && !scene->drawn().isEmpty() && !sceneLayer) {
        const QSize size = scene->size();
        layers[2] = {scene->texture(), size, QRectF(QPointF(0, 0), QSizeF(size)), false, QRectF(scene->drawn())};
    }
    // Drawn in one pass that writes each of the frame's pixels once; a clip the pass cannot keep
    // to, or a scene picture of another size than the frame, draws them one over the other.
    const bool whole = !scene || scene->size() == m_scene->frameSize();
    if (whole && KStudio::drawLayersInPainter(painter, frame, margin, layers[0], layers[1], layers[2])) {
        if (sceneLayer && !m_sceneLayer.draw(painter, frame))
            KStudio::drawTextureInPainter(painter, frame, scene->texture(), scene->size(),
                                          QRectF(QPointF(0, 0), QSizeF(scene->size())));
    } else {
        painter->fillRect(frame, margin);
        for (int i = 0; i < 2; ++i)
            if (layers[i].texture)
                KStudio::drawTextureInPainter(painter, frame, layers[i].texture, layers[i].size, layers[i].source);
        painter->setTransform(saved);
        if (scene) {
            const QSize size = scene->size();
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            KStudio::drawTextureInPainter(painter, QRectF(QPointF(0, 0), QSizeF(size)), scene->texture(), size,
                                          QRectF(QPointF(0, 0), QSizeF(size)));
        }
    }
    painter->setTransform(saved);
}

// The scene picture the paint shows: the copy this paint holds, read back for the preview
// outputs first (the paint's background, below the trackers, with the canvas let go); null
// when there is none or the outputs would not open (then neither the scene nor its trackers
// are shown).
const KStudio::PictureExchange::Taken* GraphicsView::shownScenePicture()
{
    const KStudio::PictureExchange::Taken* picture = m_paintScenePicture;
    const bool shown = picture && !picture->isNull();
    // A document whose scene player has drawn nothing yet has no picture the canvas is behind.
    if (document() != m_paintedDocument) {
        m_paintedDocument = document();
        m_paintedPicture = 0;
    }
    if (m_deckOutputEnabled || m_ndiOutputEnabled) {
        KinetEngine* engine = KinetEngine::instance();
        if (!m_outputs)
            m_outputs = std::make_unique<CanvasOutputs>();
        if (engine && !m_outputs->paint(shown ? picture->texture() : 0u, shown ? picture->size() : QSize(), false,
                                        m_ndiOutputEnabled, engine->projectPreset())) {
            m_pictureShown = false;
            return nullptr;
        }
    }
    if (!shown)
        return nullptr;
    // The picture's serial is the count of pictures drawn when it was read: a picture drawn
    // since is painted next.
    m_paintedPicture = unsigned(picture->serial());
    return picture;
}

void GraphicsView::copyForIcons(const KStudio::PictureExchange::Taken& picture)
{
    if (internalMode() || !m_thumbnailWanted || picture.isNull() || !m_pictureShown)
        return;
    m_thumbnailWanted = false;
    m_copiedDocument = document();
    m_copiedPicture = unsigned(picture.serial());
    const QSize size = picture.size();
    if (!m_thumbnailCopy || m_thumbnailCopy->size() != size)
        m_thumbnailCopy = std::make_unique<GLFramebufferObject>(size, GLenum(GL_TEXTURE_2D));
    KStudio::copyTextureUpsideDown(*m_thumbnailCopy, picture.texture(), size);
    emit thumbnail(m_thumbnailCopy.get());
}

void GraphicsView::drawItems(QPainter* painter, int count, QGraphicsItem* items[], const QStyleOptionGraphicsItem[])
{
    if (!m_pictureShown)
        return;
    QMutexLocker lock(canvasChangeMutex());
    for (int i = 0; i < count; ++i) {
        QGraphicsItem* item = items[i];
        auto* object = dynamic_cast<KStudio::BaseEditor*>(item);
        if (!object)
            continue;
        if (!dynamic_cast<KStudio::NodeEditor*>(object) && object->editorType() != KStudio::EditorKeyframeManager)
            continue;
        painter->save();
        painter->setTransform(item->sceneTransform() * painter->transform());
        object->draw(painter);
        painter->restore();
    }
}

QString GraphicsView::creationLabel() const
{
    return QString::number(int(std::abs(m_creationRect.width()))) + QStringLiteral(" x ") +
           QString::number(int(std::abs(m_creationRect.height())));
}

void GraphicsView::drawForeground(QPainter* painter, const QRectF& rect)
{
    // The band, the shape being dragged out with its size and the view manager's overlays are
    // the view's own; the pen tool's path is an object of the scene.
    if (m_toolType <= ToolEditGradient && m_bandActive) {
        const OwnDrawing own(m_paintLock);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(toolPen(QColor(85, 170, 255, 255)));
        painter->setBrush(QColor(85, 170, 255, 64));
        painter->drawRect(m_creationRect);
        painter->restore();
    }
    if (m_toolType == ToolCurve) {
        if (KStudio::CreatePathEditor* pen = createPathEditor(false)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(toolPen(Qt::red));
            painter->setBrush(QColor(85, 170, 255, 128));
            pen->paint(*painter);
            painter->restore();
        }
    }
    const OwnDrawing own(m_paintLock);
    if (m_toolType >= ToolRectangle && m_toolType <= ToolStar && m_bandActive) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(toolPen(Qt::red));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_creationRect);
        const QTransform saved = painter->transform();
        painter->resetTransform();
        const QString text = creationLabel();
        const QRectF label(saved.map(m_currentScenePos) + QPointF(2, 2), QSizeF(60, 14));
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 200));
        painter->drawRoundedRect(label, 4, 4);
        painter->setPen(toolPen(Qt::lightGray));
        painter->setBrush(Qt::NoBrush);
        painter->setFont(QFont(QStringLiteral("Arial"), 10));
        painter->drawText(label, Qt::AlignCenter, text);
        painter->setTransform(saved);
        painter->restore();
    }
    if (ViewManager* view = ViewManager::instance())
        view->draw(painter, rect);
    ++m_paints;
}

// Drags.

void* GraphicsView::dragKey(const QDropEvent* event) const
{
    if (QObject* source = event->source())
        return source;
    return DragDropManager::instance();
}

QPointF GraphicsView::dragScenePos(const QDropEvent* event) const
{
    const QPointF pos = event->posF();
    return mapToScene(QPoint(int(std::floor(pos.x() + 0.5)), int(std::floor(pos.y() + 0.5))));
}

void GraphicsView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!dragEnter(event, dragKey(event), dragScenePos(event)))
        return;
    event->setDropAction(event->proposedAction());
    event->accept();
    setFocus(Qt::OtherFocusReason);
    grabKeyboard();
}

void GraphicsView::dragMoveEvent(QDragMoveEvent* event)
{
    if (dragMove(dragKey(event), unsigned(event->keyboardModifiers()), dragScenePos(event)))
        event->setDropAction(event->proposedAction());
    else
        event->setDropAction(Qt::MoveAction);
    event->accept();
}

void GraphicsView::dragLeaveEvent(QDragLeaveEvent*)
{
    dragLeave();
    releaseKeyboard();
}

void GraphicsView::dropEvent(QDropEvent* event)
{
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    dragDropped(dragKey(event), dragScenePos(event));
    releaseKeyboard();
}

bool GraphicsView::viewportEvent(QEvent* event)
{
    // Qt paints the views at once at the end of the canvas scene's own deferred work (bringing
    // changed items up to date), which runs under the canvas lock: the viewport's update request
    // is sent again once that work has let go of it, and the paint holds the lock only where it
    // reads the scene.
    if (event->type() == QEvent::UpdateRequest && KStudio::CanvasLock::heldHere()) {
        const QPointer<QWidget> surface(viewport());
        KStudio::CanvasLock::afterRelease([surface] {
            if (!surface)
                return;
            QEvent request(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(surface, &request);
        });
        return true;
    }
    return QGraphicsView::viewportEvent(event);
}

void GraphicsView::paintEvent(QPaintEvent* event)
{
    // A paint asked for while a change holds the canvas comes once the change has let go of it
    // (see viewportEvent).
    if (KStudio::CanvasLock::heldHere()) {
        const QPointer<QWidget> surface(viewport());
        KStudio::CanvasLock::afterRelease([surface] {
            if (surface)
                surface->update();
        });
        return;
    }
    // The canvas's context for the paint; afterwards the one current before it.
    const ContextScope context(this);
    // The tracker circles are made (the first time: frame buffers and shaders for the driver)
    // before the lock is taken.
    if (m_viewportWidget && m_scene)
        KStudio::TrackerItem::prepareHandleImages(m_viewportWidget->devicePixelRatioF());
    m_paintDrew = false;
    {
        // The engine's pictures this paint shows: the newest copies, held until the paint's
        // draws from them are issued (PictureExchange), taken without the canvas.
        KStudio::SceneManager* manager = m_scene ? document() : nullptr;
        KStudio::PictureExchange::Taken scenePicture = manager ? manager->scenePicture.take()
                                                               : KStudio::PictureExchange::Taken();
        m_liveMixIndex.store(m_scene ? liveMixIndex() : -1);
        if (m_scene && m_viewportWidget) {
            const QSize shown = framePixels();
            m_liveMixSize.store(quint64(std::max(shown.width(), 1)) << 32 | quint64(std::max(shown.height(), 1)));
        }
        // The mix at the size the frame is shown at (sampled down on the exchange's thread where
        // the engine did not scale it first, the first at a new size here): drawn pixel for pixel
        // then.
        KStudio::PictureExchange::Taken liveMix =
            m_liveMixIndex.load() >= 0 ? m_liveMix.take(liveMixTakenAt()) : KStudio::PictureExchange::Taken();
        m_paintScenePicture = &scenePicture;
        m_paintLiveMix = &liveMix;
        // Over a live mix the scene picture is shown from its copy at the frame's size, brought
        // up to date before the view's painter begins (it draws into a frame buffer of its own).
        m_paintSceneLayer = false;
        if (m_scene && m_viewportWidget && !liveMix.isNull() && !scenePicture.isNull() &&
            scenePicture.size() == m_scene->frameSize()) {
            m_paintSceneLayer = m_sceneLayer.update(manager, scenePicture.serial(), scenePicture.texture(),
                                                    scenePicture.size(), framePixels());
        }
        {
            // Qt's view reads and marks the scene's items while it finds and draws them, as the
            // engine's thread does when it renders the scene: the paint holds the canvas but
            // where it draws what is the view's own.
            QMutexLocker lock(canvasChangeMutex());
            m_paintLock = lock.mutex();
            QGraphicsView::paintEvent(event);
            m_paintLock = nullptr;
        }
        m_paintScenePicture = nullptr;
        m_paintLiveMix = nullptr;
        m_paintSceneLayer = false;
        // Shown once the lock is let go: the swap waits for the driver to finish the drawing.
        if (m_paintDrew && m_viewportWidget)
            present(event->region());
        // The copy for the scene icons once the paint is on the window, so that the icons (which
        // follow at a pace of their own) never hold back what the canvas shows, and once the
        // view's painter has ended (its clip would cut the icon's copy short).
        copyForIcons(scenePicture);
    }
}

QSize GraphicsView::framePixels() const
{
    return (transform().mapRect(QRectF(QPointF(0, 0), QSizeF(m_scene->frameSize()))).size() *
            m_viewportWidget->devicePixelRatioF())
        .toSize();
}

QSize GraphicsView::windowPixels() const
{
    const double ratio = m_viewportWidget ? m_viewportWidget->devicePixelRatioF() : 1.0;
    return m_viewportWidget ? QSize(qRound(m_viewportWidget->width() * ratio), qRound(m_viewportWidget->height() * ratio))
                            : QSize();
}

void GraphicsView::present(const QRegion& painted)
{
    const double ratio = m_viewportWidget->devicePixelRatioF();
    const QSize window = windowPixels();
    // A paint of a part is copied out of the back buffer alone, where the software renderer's
    // swap would copy the whole window; the rest of the window keeps what it shows. The drawable's
    // buffers keep the size they had until a swap sizes them anew, so a window of another size
    // is swapped whole first.
    const bool part = !QRegion(m_viewportWidget->rect()).subtracted(painted).isEmpty();
    m_copiesParts = SubBufferCopy::available();
    if (part && m_swappedAt == window && m_copiesParts) {
        QVector<QRect> parts;
        for (const QRect& part : painted)
            parts.append(QRect(QPoint(qFloor(part.x() * ratio), qFloor(part.y() * ratio)),
                               QPoint(qCeil((part.right() + 1) * ratio) - 1, qCeil((part.bottom() + 1) * ratio) - 1)));
        if (SubBufferCopy::copy(parts, window))
            return;
    }
    m_viewportWidget->swapBuffers();
    m_swappedAt = window;
}
