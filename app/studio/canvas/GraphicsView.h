#pragma once
// The studio's canvas: the open scene's canvas scene in a graphics view on an OpenGL viewport
// whose context shares nothing with the engine's. The view does not paint the scene's objects itself: the
// engine renders the scene every frame into the scene player's frame buffer, and the canvas
// draws the copy of that picture made for it (SceneManager::scenePicture) as one quad over a
// cached checkerboard of the frame (over a live mix: the mix, then the scene picture as it was
// last drawn at the frame's size, where it holds anything), then only the objects' trackers, the tool's feedback and the
// view manager's overlays (safe areas, grid, guides, rulers, snap indicator). It keeps the current canvas tool and the zoom (fitted or a
// percentage), and it is the drop registry of the canvas.
//
// Drawing and editing: the key, input-method, pointer and wheel handlers pick, band-select and
// move objects and path points, place text, drag out shapes and feed the pen tool; the align,
// arrange, layer-effect, blend, rasterize, conversion and delete commands act on the canvas
// scene's selection, each as one undo step. The preview-output switches open and close the
// canvas's outputs.
//
// The canvas is drawn only when what it shows changed: after an engine frame only when the
// scene player drew a new picture of the scene (SceneManager::sceneFramesDrawn) or, inside the
// program, when the scene shows a live mix behind it and the mix was drawn again (then the frame
// alone, at the pace the switcher's views show moving pictures: ViewPace); otherwise as the view
// itself is asked to (edits and tool feedback on its canvas scene, overlays, zoom, scroll,
// resize). The scene player in turn draws a new picture only when the scene can have changed
// (BaseKinet), so that a still scene costs no drawing at all. The frame (checkerboard, live mix,
// scene picture) is drawn in one pass that writes each of its pixels once, and a paint of a part
// is put on the window alone (SubBufferCopy).
//
// The engine's pictures (the scene picture, the live mix) reach the view through memory and are
// drawn from textures of its own it holds for one paint (PictureExchange): the canvas's contexts
// are a share group of their own, never holding a GL object of the engine's, and the engine's
// frame never waits for the canvas's drawing.
//
// Thread: the user-interface thread; mixing() and mixingFinished() are called on the engine's
// threads: mixing() copies the live mix the canvas shows for it, mixingFinished() only queues a
// look at the frame, picturesPublished() only a look at the scene's new picture.

#include "app/studio/canvas/DragDrop.h"
#include "app/studio/canvas/SceneLayerCache.h"
#include "libcommon/gl/GLWrappers.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/gl/PictureExchange.h"

#include <QElapsedTimer>
#include <QGraphicsView>
#include <QOpenGLContext>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include "libkinetstudio/canvas/GraphicsScene.h"
#include <atomic>
#include <memory>

class CanvasOutputs;
class QAction;
class QGLFormat;
class QGLWidget;
class QMutex;

namespace KStudio {
class BaseEditor;
class CreatePathEditor;
class PathPoint;
class GraphicsScene;
class PathShape;
} // namespace KStudio

class GraphicsView : public QGraphicsView, public IGraphicsView, public IVideoRender, public DragDrop {
    Q_OBJECT
public:
    explicit GraphicsView(QWidget* parent = nullptr);
    ~GraphicsView() override;

    // Makes the GL viewport sharing share's context; always true. The view only draws the
    // engine's finished frame, so the engine's sample count is not the viewport's.
    bool initialize(const QGLFormat& format, QGLWidget* share, int samples);
    QGLWidget* viewportWidget() const { return m_viewportWidget; }

    // The canvas's context made current for a scope of the window's drawing (the canvas's paint,
    // a thumbnail); at its end the context current before is current again (the studio's own
    // context when there was none, or the canvas's), so that no later GL work of the window's
    // thread lands in the canvas's share group, which shares nothing with the engine's.
    class ContextScope {
    public:
        explicit ContextScope(GraphicsView* view);
        ~ContextScope();
        ContextScope(const ContextScope&) = delete;
        ContextScope& operator=(const ContextScope&) = delete;
        // The canvas's context is current.
        bool ok() const { return m_ok; }

    private:
        QPointer<QGLWidget> m_viewport;
        QPointer<QGLWidget> m_fallback;
        QPointer<QOpenGLContext> m_previous;
        QSurface* m_previousSurface = nullptr;
        bool m_ok = false;
    };
    // Called on a canvas size change. The view holds nothing of the frame's size: the engine
    // renders into the scene manager's frame buffer and the checkerboard follows the view.
    void createResource(int samples);
    void invalidateBackgroundCache() override;
    void setGraphicsScene(KStudio::GraphicsScene* scene);
    KStudio::GraphicsScene* graphicsScene() const { return m_scene; }

    // Zoom: a percentage (above 0) or a fit (0 and below); returns the factor to show.
    double setZoom(float value);
    void setFitZoom(bool fit) { m_fitZoom = fit; }
    bool isFitZoom() const { return m_fitZoom; }
    // The scale the checkerboard was last built at (the canvas's zoom as tools see it).
    double viewScale() const { return m_cacheScale; }
    double pixelRatio() const { return m_pixelRatio; }
    // How often the checkerboard was built.
    int backgroundBuilds() const { return m_backgroundBuilds; }
    const GLFramebufferObject* backgroundCache() const { return m_backgroundCache.get(); }
    QRect cacheRect() const { return m_cacheRect; }

    TOOL_TYPE toolType() override { return TOOL_TYPE(m_toolType); }
    TOOL_TYPE lastToolType() override { return TOOL_TYPE(m_lastToolType); }
    void setSelectTool(TOOL_TYPE tool) override;
    void selectionChanged() override;
    void deleteSelectedObject(bool points, bool objects) override;
    // The document's pen tool; made only when make is true.
    KStudio::CreatePathEditor* createPathEditor(bool make);

    // Drawing: new objects from the tools and conversions, each one undo step.
    // The object of the current shape or text tool from the creation rectangle; null (and no
    // undo step) when the kind makes none.
    KStudio::BaseEditor* createShape();
    // The pen tool, made on first use.
    KStudio::BaseEditor* createPathEditor();
    void createTextToShape(KStudio::BaseLayer* text) override;
    virtual void addShape(KStudio::PathShape* shape);
    // Undoes the pen tool's point-by-point steps on top of the history.
    void removeBezierUndo();
    // The creation rectangle as the shape tools drag it (scene coordinates).
    const QRectF& creationRect() const { return m_creationRect; }
    void setCreationRect(const QRectF& rect) { m_creationRect = rect; }
    // The size read-out of a shape drag ("120 x 80").
    QString creationLabel() const;

    void mixing() override;
    void mixingFinished() override;
    void picturesPublished() override;
    // The sources' textures, and embedded also the mix a virtual-preset scene shows behind it.
    unsigned pictures() const override;
    // The frame's size in pixels, at which it takes the program from the engine's memory.
    QSize programBytesSize() const override;

    // The canvas's texture manager and effect library: none of its own.
    TextureManager* textureManager() const { return nullptr; }
    LibEffect* libEffect() const { return nullptr; }

    void setCursor(const QCursor& cursor);
    // Repaints the whole scene (not in the live program, where the engine's frames do).
    void update() override;
    QSize viewportSizeHint() const override { return QSize(1920, 1080); }

    // Leaves a copy of the scene picture the canvas shows for the scene icons (the thumbnail
    // signal): at once when the canvas shows the newest one, else at the paint that shows it;
    // paints between requests make none, and none is made for a copy. Inside the live program
    // the canvas leaves no copies (the title's thumbnail is drawn at its close), and a request
    // changes nothing.
    void requestThumbnail();

    // How many finished engine frames the canvas followed while the studio was not playing;
    // how many of them brought a new picture of the scene and repainted the canvas; and how
    // many paints were finished.
    int frameRepaints() const { return m_frameRepaints; }
    int pictureRepaints() const { return m_pictureRepaints; }
    // Copies of the live mix that reached the window.
    int liveMixCopies() const { return m_liveMix.published(); }
    // Of those, the copies taken from the engine's memory (a lone source's picture on program).
    int liveMixCopiesFromMemory() const { return m_liveMix.publishedBytes(); }
    // How often the scene picture was drawn at the frame's size for showing over a live mix.
    int sceneLayerBuilds() const { return m_sceneLayer.builds(); }
    int paints() const { return m_paints; }
    // Whether the last copy left for the scene icons is of the shown scene's newest picture.
    bool thumbnailCurrent() const;

    // The right-click menu, the objects made from it and the names of the live program's input
    // slots (GraphicsViewMenu.cpp); the preview outputs (CanvasOutputs).
    void contextMenu(const QList<KStudio::BaseLayer*>& layers) override;
    // The layout type's name (translated when translate is set), then the slot number where the
    // type has numbered slots and number is set: "CAM 1", "PROGRAM", or the bare "5".
    static QString DisplayLayoutNameTranslation(int layoutType, int index, bool translate, bool number);
    // The layout type of "NONE" to "SYSTEM" (exact text); -1 for any other.
    static int LayoutTypeFromName(const QString& name);
    static const char* const (&LayoutTypeName)[18];
    bool isDeckOutputEnabled() const { return m_deckOutputEnabled; }
    bool isNdiOutputEnabled() const { return m_ndiOutputEnabled; }
    bool isRemoteOutputEnabled() const { return m_remoteOutputEnabled; }
    CanvasOutputs* outputs() const { return m_outputs.get(); }

signals:
    void zoomLabelUpdate(qreal factor);
    void zoomChange(int index);
    void thumbnail(GLFramebufferObject* frame);

public slots:
    void setSelectTool(QAction* action);
    void fitInWindow(bool isFitZoom);
    void fitInWindow() { fitInWindow(true); }
    // Canvas commands on the selection.
    void itemHCenter();
    void itemVCenter();
    void itemTop();
    void itemBottom();
    void itemLeft();
    void itemRight();
    void setLayerEffect(QAction* action);
    void bringToFront();
    void bringFoward();
    void sendBackward();
    void sendToBack();
    void setBlendMode(QAction* action);
    void convertToPath();
    void convertToRasterize(bool value);
    void updateSceneInteranl();
    void showPublishedPicture();
    void updateScene();
    void enableDeckOutput(bool on);
    void enableNdiOutput(bool on);
    void enableRemoteOutput(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Drawing and editing input.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& exposed) override;
    void drawItems(QPainter* painter, int count, QGraphicsItem* items[], const QStyleOptionGraphicsItem options[]) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    // The engine's thread renders the same graphics scene: the view finds, sorts and paints its
    // items' trackers only while it holds the canvas. What it draws of its own (the checkerboard,
    // the copies of the engine's pictures it holds, the tool feedback, the view manager's
    // overlays) it draws with the canvas let go, and it shows the finished picture after letting
    // go. A paint asked for while a change holds the canvas (Qt paints the views at the end of
    // the canvas scene's own deferred work, which does) comes once the change has let go of it.
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void updateCacheBackground();
    // Puts what the paint drew (the part of the viewport painted) on the window.
    void present(const QRegion& painted);
    // The viewport's size in the window's pixels.
    QSize windowPixels() const;
    // The frame's size in the window's pixels at the view's zoom (a scene and a viewport made).
    QSize framePixels() const;
    const KStudio::PictureExchange::Taken* shownScenePicture();
    // Leaves a copy of the scene picture for the scene icons when one was asked for.
    void copyForIcons(const KStudio::PictureExchange::Taken& picture);
    void applyTool(int tool);
    // The drag's source, or the drag manager for a drag from outside the program.
    void* dragKey(const QDropEvent* event) const;
    QPointF dragScenePos(const QDropEvent* event) const;

    // Drawing and editing input.
    // The state of a selectable item at a Shift press on empty canvas.
    struct SelectionSnapshot {
        QGraphicsItem* item = nullptr;
        bool wasSelected = false;
        QSet<KStudio::PathPoint*> points;
    };
    enum Align { AlignHCenter, AlignVCenter, AlignTop, AlignBottom, AlignLeft, AlignRight };
    enum Arrange { ArrangeToFront, ArrangeForward, ArrangeBackward, ArrangeToBack };
    // The items in the 4 x 4 hit square at a view position, topmost first.
    QList<QGraphicsItem*> hitItems(const QPoint& pos) const;
    void pressRight(QMouseEvent* event, const QPoint& pos);
    void pressText(QMouseEvent* event, const QPoint& pos);
    // Places an empty text object under the pointer for editing.
    void placeText(KStudio::BaseEditor* text, const QPointF& scenePos);
    void bandSelect(Qt::KeyboardModifiers modifiers);
    void handleCursor();
    void align(Align where);
    void arrange(Arrange how);
    void repaintUnlessPlaying();
    // The scene player's count of pictures of this document, and whether the canvas shows an
    // older one than the newest copy of them that has reached the window.
    unsigned drawnPictures() const;
    bool pictureBehind() const;
    // Inside the program, the scene shows a slot's live mix behind it (drawBackground): the
    // mix frame buffer's number, or -1.
    int liveMixIndex() const;
    bool showsLiveMix() const { return liveMixIndex() >= 0; }
    // The canvas shows a live mix older than the newest copy of it that is ready at the size
    // the canvas takes it at (liveMixTakenAt: the frame's size in pixels), or at another size.
    bool liveMixBehind() const;
    QSize liveMixTakenAt() const;
    // Repaints the frame for a newer picture of the mix, now or at the pace moving pictures
    // are shown at.
    void followLiveMix();
    // Repaints the frame for the newest copy of the live mix, when the canvas is behind it.
    void repaintForMix();

    // Guarded: a queued repaint can arrive after the document and its scene are gone.
    QPointer<KStudio::GraphicsScene> m_scene;
    bool m_bandActive = false;
    QRectF m_creationRect;
    QList<SelectionSnapshot> m_selectionSnapshot;
    int m_toolType = ToolSelect;
    int m_lastToolType = ToolSelect;
    QPointF m_pressScenePos;
    QPointF m_currentScenePos;
    QPoint m_pressViewPos;
    bool m_mousePressed = false;
    bool m_pressedOnItem = false;
    std::unique_ptr<GLFramebufferObject> m_backgroundCache;
    double m_cacheScale = 1.0;
    QRect m_cacheRect;
    bool m_fitZoom = true;
    QGLWidget* m_viewportWidget = nullptr;
    // The studio's own context (the engine's share group), current on the window's thread
    // between the canvas's drawings.
    QPointer<QGLWidget> m_studioContext;
    bool m_backgroundDirty = false;
    double m_pixelRatio = 1.0;
    std::atomic<bool> m_embedded{false};
    int m_backgroundBuilds = 0;
    int m_frameRepaints = 0;
    int m_pictureRepaints = 0;
    int m_paints = 0;
    // While a paint runs: the canvas lock it holds, and whether it drew (a paint without a
    // scene draws nothing, and nothing is shown).
    QMutex* m_paintLock = nullptr;
    bool m_paintDrew = false;
    // The window's size in pixels at the last swap (the size of the drawable's buffers), and
    // whether a paint of a part can be put on the window alone.
    QSize m_swappedAt;
    bool m_copiesParts = false;
    // False when the paint leaves out the scene and its trackers (the preview outputs would not
    // open).
    bool m_pictureShown = true;
    // The copies of the engine's pictures the paint under way holds (null outside a paint).
    const KStudio::PictureExchange::Taken* m_paintScenePicture = nullptr;
    const KStudio::PictureExchange::Taken* m_paintLiveMix = nullptr;
    // The scene picture at the frame's size in the canvas's pixels, drawn over a live mix
    // (SceneLayerCache), and whether the paint under way shows it so.
    SceneLayerCache m_sceneLayer;
    bool m_paintSceneLayer = false;
    // The live mix the canvas shows, copied on the engine's thread (mixing()) from the mix
    // frame buffer the user-interface thread names (-1: none).
    KStudio::PictureExchange m_liveMix;
    std::atomic<int> m_liveMixIndex{-1};
    // The size in pixels the canvas shows the frame at (its width in the high half, its height
    // in the low), which the mix is scaled down to before it is copied on a GPU (a software
    // rasteriser copies it at its own size, and the exchange's thread samples it down to that
    // size): named at each paint.
    std::atomic<quint64> m_liveMixSize{0};
    // Whether the engine is to copy the next new picture of the mix: set when the canvas shows
    // the newest copy and its pace lets the next picture go within a frame, so that no copy is
    // made that no paint shows.
    std::atomic<bool> m_liveMixWanted{true};
    // The stamp of the live mix's drawing the canvas painted last and the size it was taken at,
    // when a paint showed a new one, and the wait for the next paint of the mix.
    quint64 m_paintedLiveMix = 0;
    QSize m_paintedLiveMixSize;
    QElapsedTimer m_mixShown;
    QTimer m_mixPace;
    // The copy of the scene picture left for the scene icons (the canvas's own frame buffer).
    std::unique_ptr<GLFramebufferObject> m_thumbnailCopy;
    bool m_thumbnailWanted = true;
    // The scene player's picture count (of that document) the canvas painted last, and the one
    // the last thumbnail copy was made of; neither kept across a change of the scene shown
    // (setGraphicsScene).
    const void* m_paintedDocument = nullptr;
    unsigned m_paintedPicture = 0;
    const void* m_copiedDocument = nullptr;
    unsigned m_copiedPicture = 0;

    // The menu's and the outputs' state.
    void repaintForSwitch();
    void closeUnusedOutputs();
    bool m_deckOutputEnabled = false;
    bool m_ndiOutputEnabled = false;
    bool m_remoteOutputEnabled = false;
    std::unique_ptr<CanvasOutputs> m_outputs;
};
