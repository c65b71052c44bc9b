#pragma once
// A monitor output showing several sources at once full screen on its screen: PREVIEW, PROGRAM
// and input slots as tiles with tally frames, meters and titles (see MultiviewRenderer). The
// operator changes layout, style, sources and options in its context menu; the choices are
// kept per layout in the project's "MULTIVIEW" object.
//
// Thread: as MonitorOutput; the renderer composes on the display thread once per engine frame.

#include "app/render/MonitorOutput.h"
#include "app/render/MultiviewSetting.h"

class MultiviewRenderer;
class QTimer;

class Multiview : public MonitorOutput {
    Q_OBJECT
public:
    explicit Multiview(QWidget* parent);
    ~Multiview() override;

    // Takes the preset and output and finds the screen the output names; without it returns
    // false and makes nothing else. Then the GL context, display thread, setting and renderer.
    bool initialize(ProjectPreset* preset, const OutputInfo& info) override;
    unsigned pictures() const override;
    QSize sourceDrawSize() const override { return drawnSourceSize(); }

    // The project's setting of setting->layout read into setting (unchanged where missing).
    static void loadSetting(MultiviewSetting* setting);
    // setting and the renderer's tiles written under the layout's key of the project.
    void saveSetting(const MultiviewSetting& setting);
    MultiviewRenderer* renderer() const { return m_renderer; }

private slots:
    void needSave();

protected:
    bool compose(const QSize& pixels, double ratio, Picture* picture) override;
    bool paintsWithoutFrame() const override { return false; }
    void releasePictures() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    MultiviewRenderer* m_renderer = nullptr;
    QTimer* m_meterTimer = nullptr;
};
