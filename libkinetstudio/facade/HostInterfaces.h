#pragma once
// The host's services as the studio library sees them: the studio window, its canvas view and
// view manager, its timeline and its actions. The host implements them and owns the objects.
class DeviceManager;
class EffectStackView;
class EffectView;
class IKinetListView;
class ISceneListView;
class LibEffect;
class PropertyView;
class QAction;
class QActionGroup;
class QMenu;
class StylesView;
class TemplateView;
class TextureManager;
class IBaseTimeLine;

#include "libkinetstudio/canvas/view/CanvasBase.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/shapes/TextDefaults.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/Guide.h"
#include "libkinetstudio/values/StrokeStyle.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <vector>

namespace KStudio {
class BaseEditor;
class BaseLayer;
class DragDropHandler;
class PathShape;
struct ObjectTemplateData;
} // namespace KStudio

// The folders of the studio's contents the library keeps files in (from the host's contents
// settings).
struct StudioContents {
    QString objectTemplatesPath; // "Templates" inside the contents folder
    QString stylesPath;
};

// Its default font, fill and stroke (TextDefaults) are what new text characters take.
class ISystemManager : public KStudio::TextDefaults {
public:
    ~ISystemManager() override = default;
    // The property panel shows the object (a scene's selection object stands for several); null
    // shows nothing.
    virtual void presentPropertiesView(KStudio::BaseEditor* object) = 0;
    // 0 the "Delete" action's enabled state; 1 to 4 the checked state of the toggle actions.
    virtual void setEnableAction(int action, bool on) = 0;
    // The effect library and frame-buffer sets of the studio's own canvas (edit mode).
    virtual LibEffect* libEffect() { return nullptr; }
    virtual TextureManager* textureManager() { return nullptr; }
    QFont defaultFont() override = 0;
    // The fill and stroke pages' current styles, given to new text characters.
    KStudio::FillStyle defaultFill() override { return KStudio::FillStyle(1, QColor(85, 170, 255, 255)); }
    KStudio::StrokeStyle defaultStroke() override { return KStudio::StrokeStyle(0); }
    virtual void canvasChange(int, int) {}
    // The modifiers of the last key press were exactly Alt.
    virtual bool isAltModifier() = 0;
    virtual StudioContents contentsSettings() { return StudioContents(); }
    // Renders the preview clip of a template being saved into clipPath (a file in a folder of
    // that save's own); true when a clip was made.
    virtual bool saveTemplate(const QString& path, const std::vector<KStudio::ObjectTemplateData>* objects,
                              const QString& clipPath)
    {
        (void)path;
        (void)objects;
        (void)clipPath;
        return false;
    }

    // The widgets that take drags and hand them to registered handlers.
    enum DragDropRegisterType { DragDropCanvas = 0, DragDropTimeLineLayer = 1, DragDropTimeLineTrack = 2 };

    // The scene list shows the object (it shows scenes only, so nothing changes today).
    virtual void presentSceneView(KStudio::BaseEditor*) {}
    // The studio runs inside the live program.
    virtual bool internalMode() { return false; }
    // The live program's devices; null in a host without them.
    virtual DeviceManager* deviceManager() { return nullptr; }
    // Enables the "Group" and "UnGroup" actions for the current selection.
    virtual void updateGroupCheck() {}
    // Registers handler under key (the drag's source) with the target widget; a second handler
    // under the same key replaces the first. Other targets register nothing.
    virtual void registerDragDropHandler(DragDropRegisterType, void*, KStudio::DragDropHandler*) {}
    // The new-scene commands of the four scene kinds.
    virtual void newKinet() {}
    virtual void newTransition() {}
    virtual void newPip() {}
    virtual void newVirtualStudio() {}
    // The host's panels; null where the host has none.
    virtual ISceneListView* sceneListView() { return nullptr; }
    virtual IKinetListView* kinetListView() { return nullptr; }
    virtual PropertyView* propertyView() { return nullptr; }
    virtual TemplateView* templateView() { return nullptr; }
    virtual StylesView* stylesView() { return nullptr; }
    virtual EffectView* effectView() { return nullptr; }
    virtual EffectStackView* effectStackView() { return nullptr; }
    virtual IBaseTimeLine* timeLine() { return nullptr; }
    // The timeline plays.
    virtual bool isPlay() { return false; }
    // Puts a scene file first in the recent files.
    virtual void setCurrentFile(const QString&) {}
    // The font of the host's own widgets.
    virtual const QFont& uiFont()
    {
        static const QFont font;
        return font;
    }
};

// The canvas tools of the studio view.
enum TOOL_TYPE {
    ToolSelect = 0,
    ToolEditPoint = 1,
    ToolEditGradient = 2,
    ToolHand = 3,
    ToolText = 4,
    ToolRectangle = 5,
    ToolEllipse = 6,
    ToolPolygon = 7,
    ToolStar = 8,
    ToolCurve = 9,
};

// The studio's canvas view as the canvas items see it.
class IGraphicsView {
public:
    virtual ~IGraphicsView() = default;
    virtual TOOL_TYPE toolType() { return ToolSelect; }
    // The tool that was active before the current one (the hand tool keeps its drawing).
    virtual TOOL_TYPE lastToolType() { return ToolSelect; }
    virtual void setSelectTool(TOOL_TYPE) {}
    // The host's reaction to a changed selection of the canvas scene.
    virtual void selectionChanged() {}
    virtual void contextMenu(const QList<KStudio::BaseLayer*>&) {}
    virtual void createTextToShape(KStudio::BaseLayer*) {}
    // The canvas delete command; (false, true) deletes the selected path points.
    virtual void deleteSelectedObject(bool, bool) {}
    // The cached checkerboard behind the frame is stale (a new scene, the background setting):
    // the next background paint builds it again.
    virtual void invalidateBackgroundCache() {}
    // Repaints the whole canvas.
    virtual void update() {}

    // View pixels kept free on the left of the frame when fitting; 0 in the studio's canvas.
    int leftInset = 0;
};

// The canvas of the studio (addShape: the host builds an object from the finished path during
// the call).
class IViewManager : public KStudio::CanvasBase {
public:
    virtual bool isGrid() const = 0;
    virtual void changedGuides() = 0;
    // Refreshes the studio's timeline (the keyframes' selection followed the canvas).
    virtual void updateTimeLine() {}
    using KStudio::CanvasBase::gridSize;
    // The snapping distance in scene units: 8 view pixels at the view's zoom.
    virtual double gridSize() const
    {
        const KStudio::ViewConverter* converter = viewConverter();
        const double zoom = converter ? converter->zoom() : 1.0;
        return zoom > 0 ? 8.0 / zoom : 8.0;
    }
    // The snap guides the canvas shows (drawn while dynamic guides are on); empty removes them.
    virtual void setContainGuides(const QList<KStudio::Guide>& guides) { m_containGuides = guides; }
    const QList<KStudio::Guide>& containGuides() const { return m_containGuides; }

private:
    QList<KStudio::Guide> m_containGuides;
};

// A layer that the studio timeline plays, seeks and resets with the scene. It joins the timeline
// with IBaseTimeLine::addTimeLine and leaves with removeTimeLine before it is destroyed.
class ITimeLine {
public:
    virtual ~ITimeLine() = default;
    virtual void play(bool on) = 0;
    virtual void seek(int frame) = 0;
    virtual void reset() = 0;
};

// Where a drop over the timeline's rows goes, relative to the row's object.
enum TimeLineDropPosition { DropNone = -1, DropAbove = 0, DropBelow = 1, DropInto = 2 };

// The drop indicator of the timeline: whether a drag over the layer list or the track area has a
// target, its placement (a TimeLineDropPosition) and the target row's object. The layer list sets
// it while a drag moves over it; the track area copies its own target into it.
struct TimeLineDropArea {
    bool valid = false;
    int placement = DropNone;
    KStudio::BaseLayer* layer = nullptr;
};

// The timeline's layer list as the library reaches it.
class ITimeLineLayer {
public:
    virtual TimeLineDropArea* layerArea() = 0;
};

// The timeline's track area as the library reaches it: clamps the frame to the scene, moves the
// playhead there and makes it the timeline's current frame.
class ITimeLineTrack {
public:
    virtual void scrubTo(int frame, bool flag) = 0;
};

namespace KStudio {
class SceneEditor;
}

// The studio's timeline panel as the library, the studio's panels and the timeline's own panes
// reach it.
class IBaseTimeLine {
public:
    enum UpdateFlag { UpdateFirstView = 1, UpdateSecondView = 2, UpdateBothViews = 3 };
    virtual ~IBaseTimeLine() = default;
    virtual void initialize() = 0;
    // Shows the length in the duration field; a changed field value becomes the scene's length.
    virtual void durationChange(int frames) = 0;
    // The current scene of the open document; null without a document or scene.
    virtual KStudio::SceneEditor* sceneRoot() = 0;
    virtual void moveToLayer(const QList<KStudio::BaseLayer*>& layers, const QString& target, int dropPosition,
                             bool undo) = 0;
    virtual void copyKeyframes(const QList<KStudio::BaseLayer*>& layers, int offset) = 0;
    virtual void moveKeyframes(const QList<KStudio::BaseLayer*>& layers, int offset) = 0;
    virtual void deleteKeyframes(const QList<KStudio::BaseLayer*>& layers) = 0;
    virtual void moveTracks(const QList<KStudio::BaseLayer*>& layers, int offset, bool firstStep) = 0;
    virtual void resizeTracks(const QList<KStudio::BaseLayer*>& layers, int startOffset, int endOffset,
                              bool firstStep) = 0;
    // Makes the frame the scene's current frame and renders the scene at it.
    virtual void scrubTo(int frame, bool flag) = 0;
    virtual void update(UpdateFlag flag) = 0;
    virtual void scrollUp() = 0;
    virtual void scrollDown() = 0;
    virtual void scrollLeft() = 0;
    virtual void scrollRight() = 0;
    virtual void addTimeLine(ITimeLine* item) = 0;
    // Takes a timeline client off; one that was never added is ignored.
    virtual void removeTimeLine(ITimeLine* item) = 0;
    virtual ITimeLineLayer* timeLineLayer() = 0;
    virtual ITimeLineTrack* timeLineTrack() = 0;
};

// The studio window's menus and actions, which the canvas menu, the timeline, the scene list and
// the export dialog reuse (checking and enabling them, never connecting them again). Menus are
// null in a host without a menu bar, as is the effect group. Owned by the window (Qt parents).
class IActions {
public:
    static constexpr int MaxRecentFiles = 10;

    virtual ~IActions() = default;

    QMenu* menuFile = nullptr;
    QMenu* menuOpenRecent = nullptr;
    QMenu* menuExport = nullptr;
    QMenu* menuEdit = nullptr;
    QMenu* menuLayer = nullptr;
    QMenu* m_menuEffect = nullptr;
    QMenu* menuTools = nullptr;
    QMenu* menuView = nullptr;
    QMenu* menuHelp = nullptr;

    QAction* actionNew = nullptr;
    QAction* actionOpen = nullptr;
    QAction* recentFileActions[MaxRecentFiles] = {};
    QAction* actionSave = nullptr;
    QAction* actionSaveAs = nullptr;
    QAction* actionExportClip = nullptr;
    QAction* actionExportImage = nullptr;
    QAction* actionPreferences = nullptr;
    QAction* actionExit = nullptr;
    QAction* actionAbout = nullptr;
    QAction* actionCheckUpdates = nullptr;

    QAction* actionUndo = nullptr;
    QAction* actionRedo = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionDelete = nullptr;
    QAction* actionRename = nullptr;
    QAction* actionAddToTemplate = nullptr;
    QAction* actionAddToStyles = nullptr;

    QAction* actionNewGroup = nullptr;
    QAction* actionGroup = nullptr;
    QAction* actionUnGroup = nullptr;
    QAction* actionBringToFront = nullptr;
    QAction* actionBringForward = nullptr;
    QAction* actionSendBackward = nullptr;
    QAction* actionSendToBack = nullptr;
    QAction* actionLock = nullptr;
    QAction* actionVisible = nullptr;
    QAction* actionSound = nullptr;
    QAction* actionExported = nullptr;
    QAction* actionSelectAll = nullptr;
    QActionGroup* layerEffectGroup = nullptr;
    QAction* actionConvertToPath = nullptr;
    QAction* actionConvertToRasterize = nullptr;
    QAction* actionAlignLeft = nullptr;
    QAction* actionAlignHCenter = nullptr;
    QAction* actionAlignRight = nullptr;
    QAction* actionAlignTop = nullptr;
    QAction* actionAlignVCenter = nullptr;
    QAction* actionAlignBottom = nullptr;
    QAction* actionTimeReverse = nullptr;
    QAction* actionTimeStretch = nullptr;
    QAction* actionRemoveEffect = nullptr;

    QAction* actionToolSelect = nullptr;
    QAction* actionToolEditPoint = nullptr;
    QAction* actionToolEditGradient = nullptr;
    QAction* actionToolPan = nullptr;
    QAction* actionToolText = nullptr;
    QAction* actionToolRectangle = nullptr;
    QAction* actionToolEllipse = nullptr;
    QAction* actionToolPolygon = nullptr;
    QAction* actionToolStar = nullptr;
    QAction* actionToolCurve = nullptr;

    QAction* actionDecklinkOutput = nullptr;
    QAction* actionNdiOutput = nullptr;
    QAction* actionRemoteOutput = nullptr;
    QAction* actionShowSafeArea = nullptr;
    QAction* actionShowRuler = nullptr;
    QAction* actionShowGuides = nullptr;
    QAction* actionDynamicGuides = nullptr;
    QAction* actionShowGrid = nullptr;
    QAction* actionSnap = nullptr;
    QAction* actionLockGuides = nullptr;
    QAction* actionClearGuides = nullptr;

    QAction* actionAutoKeyframe = nullptr;
    QAction* actionGoToStart = nullptr;
    QAction* actionPrevKeyframe = nullptr;
    QAction* actionPlay = nullptr;
    QAction* actionNextKeyframe = nullptr;
    QAction* actionGoToEnd = nullptr;

    QActionGroup* toolGroup = nullptr;
    QActionGroup* blendModeGroup = nullptr;
    QActionGroup* effectGroup = nullptr;
};
