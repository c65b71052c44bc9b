#pragma once
// The host's services as the studio library sees them: the studio window, its canvas view and
// view manager, its timeline and its actions. The host implements them and owns the objects.
class LibEffect;
class TextureManager;

#include "libkinetstudio/tools/canvas/CanvasBase.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/StrokeStyle.h"

#include <QFont>
#include <QList>
#include <QRectF>

namespace KStudio {
class BaseEditor;
class PathShape;
} // namespace KStudio

class ISystemManager {
public:
    virtual ~ISystemManager() = default;
    // The property panel shows the object (a scene's selection object stands for several); null
    // shows nothing.
    virtual void presentPropertiesView(KStudio::BaseEditor* object) = 0;
    // 0 the "Delete" action's enabled state; 1 to 4 the checked state of the toggle actions.
    virtual void setEnableAction(int action, bool on) = 0;
    // The effect library and frame-buffer sets of the studio's own canvas (edit mode).
    virtual LibEffect* libEffect() { return nullptr; }
    virtual TextureManager* textureManager() { return nullptr; }
    virtual QFont defaultFont() = 0;
    // The fill and stroke pages' current styles, given to new text characters.
    virtual KStudio::FillStyle defaultFill() { return KStudio::FillStyle(1, QColor(85, 170, 255, 255)); }
    virtual KStudio::StrokeStyle defaultStroke() { return KStudio::StrokeStyle(0); }
    virtual void canvasChange(int, int) {}
    // The modifiers of the last key press were exactly Alt.
    virtual bool isAltModifier() = 0;
};

class IGraphicsView {
public:
    virtual ~IGraphicsView() = default;
};

// The canvas of the studio (addShape: the host builds an object from the finished path during
// the call).
class IViewManager : public KStudio::CanvasBase {
public:
    virtual bool isGrid() const = 0;
    virtual void changedGuides() = 0;
};

class IBaseTimeLine {
public:
    enum UpdateFlag { UpdateFirstView = 1, UpdateSecondView = 2 };
    virtual ~IBaseTimeLine() = default;
    virtual void update(UpdateFlag flag) = 0;
};

class IActions {
public:
    virtual ~IActions() = default;
};
