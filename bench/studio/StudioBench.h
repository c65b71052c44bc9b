#pragma once
// What the studio benchmarks share: a view manager with an 80-unit grid, snapping and guides all
// on or all off; a host with a chosen default font and a template folder; and the library with a
// loaded 1920 x 1080 edit-mode document of one current scene.

#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/tests/StudioDocument.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"

#include <QFont>
#include <QTemporaryDir>

#include <memory>

namespace studiobench {

class Canvas : public IViewManager {
public:
    explicit Canvas(bool snapping = false) : m_snapping(snapping) {}
    void gridSize(qreal* x, qreal* y) const override { *x = *y = 80; }
    bool snapToGrid() const override { return m_snapping; }
    int handleRadius() const override { return 4; }
    void setHandleRadius(int) override {}
    int grabSensitivity() const override { return 5; }
    void setGrabSensitivity(int) override {}
    void addShape(KStudio::PathShape*) override {}
    void updateCanvas(const QRectF&) override {}
    void setCursor(const QCursor&) override {}
    const KStudio::ViewConverter* viewConverter() const override { return &converter; }
    QList<KStudio::BaseShape*> shapes() override { return QList<KStudio::BaseShape*>(); }
    QList<KStudio::BaseShape*> shapesAt(const QRectF&, bool) override { return QList<KStudio::BaseShape*>(); }
    bool isShowGuides() const override { return m_snapping; }
    bool isDynamicGuides() const override { return m_snapping; }
    bool isSnap() const override { return m_snapping; }
    bool isGrid() const override { return m_snapping; }
    void changedGuides() override {}
    KStudio::ViewConverter converter;

private:
    bool m_snapping;
};

class Host : public ISystemManager {
public:
    explicit Host(const QFont& font = QFont()) : m_font(font) {}
    void presentPropertiesView(KStudio::BaseEditor*) override {}
    void setEnableAction(int, bool) override {}
    QFont defaultFont() override { return m_font; }
    bool isAltModifier() override { return false; }
    StudioContents contentsSettings() override
    {
        StudioContents c;
        c.objectTemplatesPath = folder;
        return c;
    }
    QString folder;

private:
    QFont m_font;
};

// The library pointing at a loaded edit-mode document with one current scene; templates are
// saved under a temporary folder of its own.
struct Studio {
    explicit Studio(bool snapping = false, const QFont& font = QFont()) : host(font), canvas(snapping)
    {
        KStudio::GraphicsScene::setCanvasSize(QSize(1920, 1080));
        host.folder = dir.filePath("Templates");
        doc = StudioTest::openDocument(library, &host, &canvas);
        scene = doc->currentScene();
    }
    ~Studio() { StudioTest::closeDocument(library, doc); }
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    QTemporaryDir dir;
    Host host;
    Canvas canvas;
    std::unique_ptr<LibKinetStudio> library;
    KStudio::SceneManager* doc = nullptr;
    KStudio::SceneEditor* scene = nullptr;
};

} // namespace studiobench
