#pragma once
// The host's services as the studio library sees them: the studio window, its canvas view and
// view manager, its timeline and its actions. The host implements them and owns the objects.

#include "libkinetstudio/tools/canvas/CanvasBase.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/StrokeStyle.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <vector>

namespace KStudio {
class BaseEditor;
class PathShape;
struct ObjectTemplateData;
} // namespace KStudio

// The folders of the studio's contents the library keeps files in (from the host's contents
// settings).
struct StudioContents {
    QString objectTemplatesPath; // "Templates" inside the contents folder
    QString stylesPath;
};

class ISystemManager {
public:
    virtual ~ISystemManager() = default;
    // The property panel shows the object (a scene's selection object stands for several); null
    // shows nothing.
    virtual void presentPropertiesView(KStudio::BaseEditor* object) = 0;
    // 0 the "Delete" action's enabled state; 1 to 4 the checked state of the toggle actions.
    virtual void setEnableAction(int action, bool on) = 0;
    virtual QFont defaultFont() = 0;
    // The fill and stroke pages' current styles, given to new text characters.
    virtual KStudio::FillStyle defaultFill() { return KStudio::FillStyle(1, QColor(85, 170, 255, 255)); }
    virtual KStudio::StrokeStyle defaultStroke() { return KStudio::StrokeStyle(0); }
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
    // Refreshes the studio's timeline (the keyframes' selection followed the canvas).
    virtual void updateTimeLine() {}
};

// A layer that the studio timeline plays, seeks and resets with the scene.
class ITimeLine {
public:
    virtual void play(bool on) = 0;
    virtual void seek(int frame) = 0;
    virtual void reset() = 0;

protected:
    ~ITimeLine() = default;
};

class IBaseTimeLine {
public:
    enum UpdateFlag { UpdateFirstView = 1, UpdateSecondView = 2 };
    virtual ~IBaseTimeLine() = default;
    virtual void update(UpdateFlag flag) = 0;
    // Takes a timeline client off; one that was never added is ignored.
    virtual void removeTimeLine(ITimeLine*) {}
};

class IActions {
public:
    virtual ~IActions() = default;
};
