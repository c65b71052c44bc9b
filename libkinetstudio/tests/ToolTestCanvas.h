#pragma once
// The canvas of the tool tests, set up as the studio canvas view's view manager is: grid 80 x 80,
// handle radius 4, grab sensitivity 5, zoom 1, guides, dynamic guides and snapping on, grid off.
// It records every repaint request and cursor change.

#include "StudioDocument.h"
#include "StudioTestCanvas.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/BaseShape.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"

#include <QCursor>
#include <QDebug>
#include <QList>
#include <QRectF>

#include <functional>
#include <memory>

namespace tooltest {

class Canvas : public IViewManager {
public:
    void gridSize(qreal* x, qreal* y) const override
    {
        *x = gridX;
        *y = gridY;
    }
    bool snapToGrid() const override { return isGrid(); }
    int handleRadius() const override { return m_handleRadius; }
    void setHandleRadius(int radius) override { m_handleRadius = qMax(3, radius); }
    int grabSensitivity() const override { return m_grabSensitivity; }
    void setGrabSensitivity(int value) override { m_grabSensitivity = qMax(3, value); }
    void addShape(KStudio::PathShape* shape) override
    {
        if (onAddShape)
            onAddShape(shape);
        added.append(shape);
    }
    void updateCanvas(const QRectF& rect) override
    {
        updates.append(rect);
        if (onUpdate)
            onUpdate(rect);
    }
    void setCursor(const QCursor& cursor) override
    {
        cursorShape = cursor.shape();
        ++cursorChanges;
        if (onCursor)
            onCursor(cursor);
    }
    const KStudio::ViewConverter* viewConverter() const override { return &converter; }
    QList<KStudio::BaseShape*> shapes() override { return canvasShapes; }
    QList<KStudio::BaseShape*> shapesAt(const QRectF& rect, bool) override
    {
        qDebug() << rect;
        return QList<KStudio::BaseShape*>();
    }
    bool isShowGuides() const override { return showGuides; }
    bool isDynamicGuides() const override { return dynamicGuides; }
    bool isSnap() const override { return snapOn; }
    bool isGrid() const override { return grid; }
    void changedGuides() override {}
    void updateTimeLine() override { ++timeLineUpdates; }

    KStudio::ViewConverter converter;
    qreal gridX = 80;
    qreal gridY = 80;
    bool showGuides = true;
    bool dynamicGuides = true;
    bool snapOn = true;
    bool grid = false;
    QList<KStudio::BaseShape*> canvasShapes;
    QList<KStudio::PathShape*> added;
    QList<QRectF> updates;
    std::function<void(const QRectF&)> onUpdate;
    // Told of a finished path during the hand-over (the shape is deleted afterwards).
    std::function<void(KStudio::PathShape*)> onAddShape;
    std::function<void(const QCursor&)> onCursor;
    Qt::CursorShape cursorShape = Qt::ArrowCursor;
    int cursorChanges = 0;
    int timeLineUpdates = 0;

private:
    int m_handleRadius = 4;
    int m_grabSensitivity = 5;
};

class SystemHost : public ISystemManager {
public:
    void presentPropertiesView(KStudio::BaseEditor*) override {}
    void setEnableAction(int, bool) override {}
    QFont defaultFont() override { return StudioTest::pinnedFont(24); }
    bool isAltModifier() override { return false; }
};

// The library with a loaded 1920 x 1080 document in edit mode, one current scene, and the test
// canvas as its view manager.
class Studio {
public:
    Studio() : doc(StudioTest::openDocument(library, &host, &canvas)), scene(doc->currentScene()) {}
    ~Studio() { StudioTest::closeDocument(library, doc); }
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    // An object of the kind in the current scene, with its own rectangle placed at rect.
    KStudio::BaseEditor* object(const char* kind, const QRectF& rect, bool selected = false)
    {
        QMap<QString, KStudio::PropertyValue> map;
        map.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
        KStudio::BaseEditor* e = doc->createEditorObject(nullptr, kind, map, false, true, false);
        if (!e)
            return nullptr;
        e->setPos(rect.topLeft());
        e->setBaseRect(QRectF(QPointF(0, 0), rect.size()));
        e->setSelected(selected);
        return e;
    }

    StudioTest::Canvas size{1920, 1080};
    Canvas canvas;
    SystemHost host;
    std::unique_ptr<LibKinetStudio> library;
    KStudio::SceneManager* doc = nullptr;
    KStudio::SceneEditor* scene = nullptr;
};

} // namespace tooltest

#include <ostream>

// Readable path texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
