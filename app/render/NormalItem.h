#pragma once
// The one kind of switcher tile. It draws the picture it is given (upright), the source's audio
// meters from the slot's mixer strip, the safe-area marks and a label in the tally colour (0
// neutral, 1 on preview, 2 on program) with a gear button, and on the program tile a DELAY
// SWITCH button beside the label. The label and its gear lie inside the tile; a name longer
// than the label ends in an ellipsis, and the tile's tool tip gives it whole. A click puts the
// tile's source on preview, a right click cuts it to program, a double click on PREVIEW runs
// AUTO, the gear opens the slot's settings, a Control-drag pans a cropped source, and a CLIP,
// STILL or M/E list dropped on PREVIEW or PROGRAM selects that list's slot.
//
// The label, delay button and meter gradient are painted once into images that the GL paint
// engine keeps as textures; a tally change only picks another of the three label images.
//
// Thread: draw* on the renderer's display thread, everything else on the user-interface thread;
// the renderer serialises the two (see NormalRenderer).

#include "app/common/ProgramWindow.h"
#include "app/render/BaseItem.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>

class MediaGroup;

class NormalItem : public BaseItem {
public:
    NormalItem(int layoutType, int layoutIndex, const QRect& rect);
    ~NormalItem() override;

    void drawItem(QPainter* painter, GLFramebufferObject* frameBuffer, const QRect& rect) override;
    void drawText(QPainter* painter, bool showGear, double scale, TextPosition position) override;
    void drawVolumeMeter(QPainter* painter) override;
    void drawSetting(QPainter*) override {}
    void drawCrop(QPainter*, const QSize&, const QRect&, const QRect&) override {}
    void drawSafeArea(QPainter* painter, int type) override;
    int layoutType() const override { return m_layoutType; }
    int layoutIndex() const override { return m_layoutIndex; }
    void setLayoutType(int layoutType, int layoutIndex) override;
    const QRect& previewRect() const override { return m_previewRect; }
    QRect textRect(double scale) override;
    const QString& displayName() override { return m_displayName; }
    void setDisplayName(const QString& name) override;
    bool isHorver() override { return m_gearHover; }
    int colorType() override;
    void setPreviewRect(const QRect& rect) override;
    int minSize() override { return m_labelSize.width(); }
    void resizeEvent() override {}
    void leaveEvent(QEvent*) override { m_gearHover = false; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent*) override {}
    bool dragEnterEvent(QDragEnterEvent*) override { return false; }
    bool dragMoveEvent(QDragMoveEvent* event) override;
    bool dropEvent(QDropEvent* event) override;

    // Takes the levels of the slot's mixer strip and whether the output delay is set up, for the
    // next pictures (user-interface thread: both are widgets; the display thread draws only
    // what was taken here).
    void updateMeter();

    bool isSource() const;
    // A value that changes whenever what drawVolumeMeter and drawText show changes (levels,
    // name, tally colour, hover and the delay button): with the tile's picture unchanged, a
    // tile whose look stays the same need not be drawn again.
    quint64 lookKey();
    const QRect& gearRect() const { return m_gearRect; }
    // The tile's full name when pos lies on its label (outside the gear), else empty.
    QString toolTipAt(const QPoint& pos) const;
    const QRect& delayRect() const { return m_delayRect; }
    // Where the tile's last drawing reached: its picture, label, gear and delay button.
    QRect drawnBounds() const { return m_previewRect | m_labelDrawn | m_gearRect | m_delayRect; }
    bool isDelayOn() const { return m_delayOn; }

private:
    MediaGroup* slot() const;
    // The label's place at this scale before the text position moves it: the label's own size,
    // no wider than the tile.
    QRect labelRect(double scale) const;
    void rebuildLabel(double k);
    QImage labelImage(double k, const QColor& background, const QString& text, bool gear) const;
    // The list slot of a drag from a CLIP, STILL or M/E list over this tile, or false.
    bool dropSlot(QDropEvent* event, int* layoutType, int* layoutIndex) const;
    void select(int commandType, int layoutType, int layoutIndex) const;
    void cameraToPtz() const;

    QRect m_previewRect;
    int m_layoutType;
    int m_layoutIndex;
    QString m_displayName;
    QFont m_font;
    QSize m_labelSize{120, 20};
    QRect m_gearRect;
    QImage m_gear;
    bool m_gearHover = false;
    bool m_gearPressed = false;
    QImage m_labels[3];
    QImage m_delayLabels[3];
    QImage m_meter;
    using MeterState = ProgramWindow::StripMeter;
    MeterState m_meterState;
    bool m_labelDirty = true;
    bool m_lastShowGear = true;
    double m_lastScale = 1.0;
    QRect m_delayRect;
    QRect m_labelDrawn; // where drawText last put the label
    bool m_delayReady = false;
    bool m_delayOn = false;
    bool m_delayPressed = false;
    bool m_delayHover = false;
    bool m_panning = false;
    QPoint m_panPoint;
    QSize m_panTexture;
};
