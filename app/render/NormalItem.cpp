/*
 * Draws one switcher tile and turns mouse and drop events over it into switcher commands and
 * settings windows. updateMeter() takes a snapshot that drawVolumeMeter(), drawText() and
 * lookKey() read later. A new name, slot or width sets m_labelDirty, and the next drawText() then
 * repaints the label images. drawText() also records whether the gear was shown and where the
 * delay button went, and the mouse handlers test against those records. Gear, delay button and
 * panning are armed by a press and ended by the release.
 */
#include "app/render/NormalItem.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/common/ProgramWindow.h"
#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureDrawer.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QApplication>
#include <QDropEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>

namespace {
// The values index m_labels, so their order must match the backgrounds in rebuildLabel().
enum ColorType { Neutral = 0, OnPreview = 1, OnProgram = 2 };

QPoint rounded(const QPointF& point) { return QPoint(qRound(point.x()), qRound(point.y())); }
} // namespace

NormalItem::NormalItem(int layoutType, int layoutIndex, const QRect& rect)
    : m_previewRect(rect), m_layoutType(layoutType), m_layoutIndex(layoutIndex),
      m_displayName(ModelManager::DisplayLayoutName(layoutType, layoutIndex, true, true)),
      m_gear(QStringLiteral(":/resources/appicons/gear.png"))
{
    ProgramWindow* window = ProgramWindow::instance();
    // The label is set in the window's own font, family and size, as every other name there is.
    m_font = window ? window->mainWindow()->font() : QApplication::font();
    // The rectangle is already stored by the initialiser list; this call is needed for m_gearRect,
    // which is derived from it.
    setPreviewRect(rect);
}

NormalItem::~NormalItem() = default;

// Looked up anew on each call and not kept, so a tile holds no pointer to a group. The result is
// null without a MediaManager, and callers test for it.
MediaGroup* NormalItem::slot() const
{
    MediaManager* media = MediaManager::instance();
    return media ? media->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
}

// The tiles whose clicks select something. Preview and Program are not among them, since they show
// what was selected elsewhere.
bool NormalItem::isSource() const
{
    return m_layoutType == LayoutType::Cam || m_layoutType == LayoutType::Clip || m_layoutType == LayoutType::Still
        || m_layoutType == LayoutType::Me;
}

// Points the tile at another slot. The name comes from the slot's group when there is one, else
// from the layout type and index.
void NormalItem::setLayoutType(int layoutType, int layoutIndex)
{
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    if (MediaGroup* group = slot()) {
        m_displayName = group->title();
        MediaPreset* preset = group->mediaPreset();
        if (preset && preset->mediaInfo()->kind == EnumType::MediaStream)
            preset->updateRequest()[0] = 1;
    } else {
        m_displayName = ModelManager::DisplayLayoutNameTr(layoutType, layoutIndex, true, true);
    }
    m_labelDirty = true;
}

void NormalItem::setDisplayName(const QString& name)
{
    // An unchanged name leaves the label images alone, so this can be called often without causing
    // a repaint.
    if (name == m_displayName)
        return;
    m_displayName = name;
    m_labelDirty = true;
}

QRect NormalItem::textRect(double scale) { return labelRect(scale); }

// The base size is 120 by 20. At scale 2 that gives 240 by 40, and on a tile 200 wide it becomes
// 200 by 40; the height is not limited. A tile without width leaves the label at its full size.
QRect NormalItem::labelRect(double scale) const
{
    // The label never reaches past its own tile: on a narrow tile it is as wide as the tile.
    int width = int(m_labelSize.width() * scale);
    if (m_previewRect.width() > 0)
        width = std::min(width, m_previewRect.width());
    return QRect(m_previewRect.left(), m_previewRect.top(), width, int(m_labelSize.height() * scale));
}

void NormalItem::setPreviewRect(const QRect& rect)
{
    // Compared before the new rectangle is stored. Only the width matters, because it can narrow
    // the label; a move or a new height leaves the images valid.
    if (rect.width() != m_previewRect.width())
        m_labelDirty = true;
    m_previewRect = rect;
    const QRect text = textRect(1.0);
    const int h = text.bottom() - text.top() + 1;
    // A square as high as the label at its right end, one pixel in from the edge. For a tile at 0,
    // 0 with a 120 by 20 label it covers x 99 to 118 and y 0 to 19.
    m_gearRect = QRect(QPoint(text.right() - h, text.top()), QPoint(text.right() - 1, text.bottom()));
}

QString NormalItem::toolTipAt(const QPoint& pos) const
{
    return labelRect(1.0).contains(pos) && !m_gearRect.contains(pos) ? m_displayName : QString();
}

// The Preview and Program tiles have a fixed colour; other tiles ask the engine. Program is tested
// first, so a source that is on both shows as on program. Without an engine or a group the tile is
// neutral.
int NormalItem::colorType()
{
    if (m_layoutType == LayoutType::Preview)
        return OnPreview;
    if (m_layoutType == LayoutType::Program)
        return OnProgram;
    KinetEngine* engine = KinetEngine::instance();
    MediaGroup* source = slot();
    if (!engine || !source)
        return Neutral;
    if (engine->containsProgram(0, source))
        return OnProgram;
    if (engine->containsPreview(0, source))
        return OnPreview;
    return Neutral;
}

void NormalItem::drawItem(QPainter* painter, GLFramebufferObject* frameBuffer, const QRect& rect)
{
    if (!painter || !frameBuffer)
        return;
    // The source rectangle starts at the bottom edge and has a negative height, which turns the
    // picture over. For a buffer 1080 high it runs from y 1080 up to 0.
    TextureDrawer::draw(painter, QRectF(rect), frameBuffer->texture(), frameBuffer->size(),
                        QRectF(0, frameBuffer->height(), frameBuffer->width(), -frameBuffer->height()));
}

// Paints one label in logical units onto an image k times as large, so the text stays sharp on a
// scaled painter. It reads m_lastScale, which must be set before the call.
QImage NormalItem::labelImage(double k, const QColor& background, const QString& text, bool gear) const
{
    const QRect t = labelRect(m_lastScale);
    const int w = std::max(1, t.width()), h = std::max(1, t.height());
    QRect local(0, 0, w, h); // (0, 0, w - 1, h - 1) inclusive
    // Keeps a square of the label's height free for the gear. A 120 by 20 label gets a background
    // 100 wide, and the rest stays transparent so that the hover fill can show through.
    if (gear)
        local.setRight(w - 1 - h);
    QImage image(std::max(1, int(w * k)), std::max(1, int(h * k)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(k, k);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(m_font);
    if (m_lastScale > 1) {
        // pointSizeF() is not positive for a font that was set in pixels, so such a font is
        // enlarged by its pixel size instead.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * m_lastScale);
        else
            font.setPixelSize(int(font.pixelSize() * m_lastScale));
    }
    p.setFont(font);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRect(local);
    p.setPen(m_lastScale > 1 ? QColor(Qt::white) : QColor(Qt::lightGray));
    // A name longer than its room is set smaller, down to three quarters of the size, and then
    // loses its middle (the slot number at its end stays); the tile's tool tip gives it whole.
    // The fit is judged by the eliding itself: a rounded advance that just equals the room can
    // still be cut by it.
    const int room = std::max(0, local.width() - 4);
    const int full = QFontInfo(font).pixelSize();
    const auto fits = [&] { return QFontMetrics(font).elidedText(text, Qt::ElideMiddle, room) == text; };
    // With a full size of 16 the limit is 12, so 15, 14, 13 and 12 are tried in turn. The painter
    // holds its own copy of the font and has to be given each new size.
    for (int size = full; size > full * 3 / 4 && !fits(); --size) {
        font.setPixelSize(size - 1);
        p.setFont(font);
    }
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideMiddle, room);
    p.drawText(local, Qt::AlignCenter, shown);
    if (gear && !m_gear.isNull())
        p.drawImage(QRect(local.right() + 2, 2, h - 4, h - 4), m_gear);
    // The painter has to finish before the image it paints on is handed out.
    p.end();
    return image;
}

// Repaints the images for all three tally colours at once, so a tally change needs no painting.
// m_lastShowGear and m_lastScale must already hold the new values.
void NormalItem::rebuildLabel(double k)
{
    const QColor backgrounds[3] = {m_lastScale > 1 ? QColor(0, 0, 0, 128) : QColor(0, 0, 0, 210), QColor(0, 96, 0, 210),
                                   QColor(96, 0, 0, 210)};
    for (int i = 0; i < 3; ++i)
        m_labels[i] = labelImage(k, backgrounds[i], m_displayName, m_lastShowGear);
    if (m_lastShowGear && m_layoutType == LayoutType::Program) {
        // In order: idle, under the mouse, switched on. drawText() picks by the same indices.
        const QColor switches[3] = {QColor(32, 32, 32, 210), QColor(0, 0, 0, 210), QColor(96, 0, 0, 210)};
        const QString text = ModelManager::CommandTypeNameTr(CommandType::DelaySwitch);
        for (int i = 0; i < 3; ++i)
            m_delayLabels[i] = labelImage(k, switches[i], text, false);
    }
    m_labelDirty = false;
}

void NormalItem::drawText(QPainter* painter, bool showGear, double scale, TextPosition position)
{
    if (!painter)
        return;
    // The painter's horizontal scale, used as the number of image pixels per logical unit.
    const double k = painter->transform().m11();
    if (m_labelDirty || showGear != m_lastShowGear || scale != m_lastScale || m_labels[0].isNull()) {
        // Stored before rebuildLabel(), which reads both. The mouse handlers also use
        // m_lastShowGear to know whether the gear was on show.
        m_lastShowGear = showGear;
        m_lastScale = scale;
        rebuildLabel(k);
    }
    QRect text = textRect(scale);
    const int w = text.width(), h = text.height();
    // Filled before the label is drawn, so it lies behind the gear and not over it.
    if (showGear && m_gearHover) {
        painter->setPen(Qt::NoPen);
        painter->fillRect(m_gearRect, Qt::darkGray);
    }
    // Enlarged labels keep 10 units from the tile's edges. On a 640 by 360 tile at scale 2, the
    // 240 by 40 label at BottomRight moves by 390 and 310.
    const int m = scale > 1 ? 10 : 0;
    const QRect& p = m_previewRect;
    switch (std::clamp(int(position), 0, 5)) {
    case TopLeft: text.translate(m, m); break;
    case TopCenter: text.translate(p.width() / 2 - w / 2, m); break;
    case TopRight: text.translate(p.width() - w - m, m); break;
    case BottomRight: text.translate(p.width() - w - m, p.height() - h - m); break;
    case BottomCenter: text.translate(p.width() / 2 - w / 2, p.height() - h - m); break;
    default: text.translate(m, p.height() - h - m); break;
    }
    // Only the normal size shows tally colours; at another scale the neutral image is used.
    const QImage& label = scale == 1.0 ? m_labels[std::clamp(colorType(), 0, 2)] : m_labels[0];
    painter->drawImage(text, label);
    m_labelDrawn = text;

    if (showGear && m_layoutType == LayoutType::Program && m_delayReady && !m_delayLabels[0].isNull()) {
        // The button starts where the label ends and can reach past the tile, which is why
        // drawnBounds() includes it. The on state wins over hover.
        m_delayRect = text.translated(text.width(), 0);
        const QImage& button = m_delayOn ? m_delayLabels[2] : m_delayHover ? m_delayLabels[1] : m_delayLabels[0];
        painter->drawImage(m_delayRect, button);
    }
}

// Folds each value into one number by exclusive or and multiplication, so order counts as well as
// content. Different looks could in principle give the same key. The text hash can differ between
// runs, so the key is for comparing within one run, not for storing.
quint64 NormalItem::lookKey()
{
    quint64 key = 1469598103934665603ull;
    auto mix = [&](quint64 value) { key = (key ^ value) * 1099511628211ull; };
    const MeterState& m = m_meterState;
    mix(m.shown);
    mix(m.mixed);
    // The scale is taken in thousandths, so a smaller change may leave the key as it was.
    mix(quint64(qRound64(double(m.scale) * 1000.0)));
    mix(quint64(m.channels));
    for (int i = 0; i < m.channels && i < 8; ++i) {
        mix(quint64(quint32(m.value[i])));
        mix(quint64(quint32(m.peak[i])));
    }
    for (const QColor& c : m.colors)
        mix(c.rgba());
    mix(qHash(m_displayName));
    mix(quint64(colorType()));
    mix(m_gearHover);
    mix(m_delayReady);
    mix(m_delayOn);
    mix(m_delayHover);
    for (int v : {m_previewRect.x(), m_previewRect.y(), m_previewRect.width(), m_previewRect.height()})
        mix(quint64(quint32(v)));
    return key;
}

// Copies the levels, so drawing later touches no widget. Without a window the state falls back to
// a default one and the delay button is not ready.
void NormalItem::updateMeter()
{
    ProgramWindow* window = ProgramWindow::instance();
    m_meterState = window ? window->stripMeter(m_layoutType, m_layoutIndex) : MeterState();
    m_delayReady = window && window->outputDelayReady();
}

void NormalItem::drawVolumeMeter(QPainter* painter)
{
    const MeterState& state = m_meterState;
    if (!painter || !state.shown)
        return;
    const QRect& p = m_previewRect;
    const int H = p.height();
    if (H <= 0)
        return;
    const double k = painter->transform().m11();
    // The gradient strip is painted once and then reused. Its colours run from the top of the tile
    // to the bottom.
    if (m_meter.isNull()) {
        m_meter = QImage(std::max(1, int(6 * k)), std::max(1, int(H * k)), QImage::Format_ARGB32_Premultiplied);
        m_meter.fill(Qt::transparent);
        QPainter g(&m_meter);
        g.scale(k, k);
        QLinearGradient gradient(0, 0, 0, H);
        const double stops[5] = {0.1, 0.2, 0.3, 0.4, 0.8};
        for (int i = 0; i < 5; ++i)
            gradient.setColorAt(stops[i], state.colors[i]);
        g.fillRect(QRect(0, 0, 6, H), gradient);
    }
    const bool mixed = state.mixed;
    const int b = p.top() + H;
    // Level units per pixel, with 15 percent of headroom. For a scale of 100 and a height of 230
    // this is 0.5, so a level of 100 lights 200 rows.
    const double q = state.scale * 1.15 / H;
    // Without a positive scale there is nothing to measure against, and the divisions below would
    // fail.
    if (q <= 0)
        return;
    // Image rows per tile row, which lets the cut below find the right part of the strip at its
    // own resolution.
    const double rows = double(m_meter.height()) / H;
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < state.channels; ++i) {
        if (state.value[i] <= 0)
            continue;
        // Bars are 6 wide with a gap of 1, so the first two start 2 and 9 pixels from the tile's
        // left edge.
        const int x = p.left() + 2 + 7 * i;
        const int top = std::max(p.top(), int(b - state.value[i] / q));
        const QRect lit(x, top, 6, b - top);
        if (mixed) {
            // Takes the rows of the strip that lie at the bar's own height, so a colour belongs to
            // a level and does not stretch with the bar.
            const QRectF source(0, (top - p.top()) * rows, m_meter.width(), lit.height() * rows);
            painter->drawImage(QRectF(lit), m_meter, source);
        } else {
            painter->fillRect(lit, Qt::darkGray);
        }
        // Held at the tile's top edge, so a peak above the headroom still shows as a line there.
        const int peak = std::max(p.top(), int(b - state.peak[i] / q));
        painter->fillRect(QRect(x, peak, 6, 1), mixed ? Qt::red : Qt::darkGray);
    }
}

void NormalItem::drawSafeArea(QPainter* painter, int type)
{
    if (!painter || type < 1)
        return;
    // A pen of width 0 stays one pixel wide whatever the painter's scale.
    painter->setPen(QPen(QBrush(Qt::lightGray), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    // Type 1 marks 93 and 90 percent of the tile, higher types 90 and 80. On a tile 640 wide, type
    // 1 gives frames 595.2 and 576 wide.
    const double outer = type == 1 ? 0.93 : 0.9;
    const double inner = type == 1 ? 0.9 : 0.8;
    const QRect& p = m_previewRect;
    const QPointF c((p.left() + p.right()) / 2, (p.top() + p.bottom()) / 2);
    const auto scaled = [&](double s) {
        return QRectF(c.x() - (c.x() - p.left()) * s, c.y() - (c.y() - p.top()) * s, p.width() * s, p.height() * s);
    };
    painter->drawRect(scaled(outer));
    const QRect r = scaled(inner).toRect();
    painter->drawRect(r);
    // Half the length of the marks across the middle of each inner side: 5 pixels on a tile 640
    // wide.
    const int n = int(p.width() / 120.0);
    const int mx = (r.left() + r.right()) / 2, my = (r.top() + r.bottom()) / 2;
    painter->drawLine(r.left() - n, my, r.left() + n, my);
    painter->drawLine(r.right() - n, my, r.right() + n, my);
    painter->drawLine(mx, r.top() - n, mx, r.top() + n);
    painter->drawLine(mx, r.bottom() - n, mx, r.bottom() + n);
}

// The command carries the slot as its display name in a string value, not as type and index.
// Without a model nothing is sent.
void NormalItem::select(int commandType, int layoutType, int layoutIndex) const
{
    ModelManager* model = ModelManager::instance();
    if (!model)
        return;
    model->commandChange(Model(commandType, LayoutType::Switcher, 0, ValueType::String,
                               ModelManager::DisplayLayoutName(layoutType, layoutIndex, true, true)),
                         true);
}

void NormalItem::cameraToPtz() const
{
    if (m_layoutType != LayoutType::Cam)
        return;
    if (ProgramWindow* window = ProgramWindow::instance())
        window->cameraToPtz(m_layoutIndex);
}

// The tests run in order: panning, gear, delay button, then selection. A Control-press on a source
// without a crop or texture falls through and acts as a plain click.
void NormalItem::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = rounded(event->localPos());
    const bool inside = m_previewRect.contains(pos);
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) && inside && isSource()) {
        MediaGroup* group = slot();
        QSize textureSize;
        {
            // The slot's source and its texture are swapped and deleted under this mutex.
            KinetEngine* engine = KinetEngine::instance();
            // A locker given null locks nothing. Only the size is copied out, so the texture is
            // not used after the mutex is released.
            QMutexLocker lock(engine ? engine->canvasChangeMutex() : nullptr);
            GLTexture* texture = group ? group->texture() : nullptr;
            if (texture && texture->textureFbo())
                textureSize = texture->textureFbo()->size();
        }
        // textureSize starts out invalid and stays so when no texture was found, which rules out
        // panning.
        if (group && textureSize.isValid()) {
            const QRect& crop = group->crop();
            // The crop's four coordinates are margins from the picture's edges, not a rectangle's
            // corners. One margin above 0 is enough to leave room to pan.
            if (crop.left() > 0 || crop.top() > 0 || crop.right() > 0 || crop.bottom() > 0) {
                m_panning = true;
                m_panTexture = textureSize;
                m_panPoint = pos;
                return;
            }
        }
    }
    if (m_gearRect.contains(pos)) {
        m_gearPressed = true;
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (m_lastShowGear && m_layoutType == LayoutType::Program && m_delayRect.contains(pos)) {
            m_delayPressed = true;
            return;
        }
        if (inside && isSource()) {
            select(CommandType::SwitcherSelectPvw, m_layoutType, m_layoutIndex);
            cameraToPtz();
        }
    } else if (event->button() == Qt::RightButton && inside && isSource()) {
        select(CommandType::SwitcherSelectPgm, m_layoutType, m_layoutIndex);
        cameraToPtz();
    }
}

// The gear and the delay button act only when press and release both fall on them, so sliding off
// before letting go cancels the click.
void NormalItem::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = rounded(event->localPos());
    ProgramWindow* window = ProgramWindow::instance();
    if (m_gearPressed && m_layoutType != LayoutType::Preview && m_gearRect.contains(pos)) {
        m_gearHover = false;
        m_gearPressed = false;
        MediaGroup* group = slot();
        if (m_layoutType == LayoutType::Program && m_lastShowGear) {
            if (window)
                window->openOutputDelay();
        } else if (isSource() && group && group->mediaPreset()) {
            if (m_layoutType == LayoutType::Me) {
                if (window)
                    window->editGraphics(m_layoutIndex, group);
            } else if (window) {
                window->showConfig(m_layoutType, m_layoutIndex, 0);
            }
        } else if (m_layoutType == LayoutType::Cam && window) {
            window->showConfig(LayoutType::Cam, m_layoutIndex, 0);
        }
    }
    if (m_lastShowGear && m_delayPressed && m_layoutType == LayoutType::Program && m_delayRect.contains(pos) && window
        && window->outputDelayReady()) {
        // The tile keeps the switch state itself and sends the new value, "1" or "0", after
        // flipping it.
        m_delayOn = !m_delayOn;
        if (ModelManager* model = ModelManager::instance())
            model->commandChange(Model(CommandType::DelaySwitch, LayoutType::System, 0, ValueType::Boolean,
                                       m_delayOn ? QStringLiteral("1") : QStringLiteral("0")),
                                 true);
    }
    // Cleared wherever the button is released, so an abandoned press cannot act on a later
    // release.
    m_gearPressed = false;
    m_panning = false;
    m_delayPressed = false;
}

void NormalItem::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = rounded(event->localPos());
    if (m_panning) {
        MediaGroup* group = slot();
        if (!group || m_previewRect.width() <= 0 || m_previewRect.height() <= 0)
            return;
        const QRect bounds = group->boundingRect();
        const QRect& crop = group->crop();
        // The visible part of the source: its bounds shrunk by the crop margins.
        QRect window(QPoint(bounds.left() + crop.left(), bounds.top() + crop.top()),
                     QPoint(bounds.right() - crop.right(), bounds.bottom() - crop.bottom()));
        // Turns tile pixels into texture pixels. With a 1920 wide texture on a 480 wide tile, 3
        // pixels of mouse travel move the crop by 12.
        const int dx = int(double(m_panTexture.width()) / m_previewRect.width() * (pos.x() - m_panPoint.x()));
        const int dy = int(double(m_panTexture.height()) / m_previewRect.height() * (pos.y() - m_panPoint.y()));
        // The start point is kept here so that small steps add up. With a 320 wide texture on a
        // 640 wide tile, one pixel gives 0 and the second gives 1.
        if (dx == 0 && dy == 0)
            return;
        m_panPoint = pos;
        window.translate(dx, dy);
        // The window is shifted back whole and not cut, so panning leaves its size alone.
        if (window.left() < bounds.left())
            window.moveLeft(bounds.left());
        if (window.top() < bounds.top())
            window.moveTop(bounds.top());
        if (window.right() > bounds.right())
            window.moveRight(bounds.right() - 1);
        if (window.bottom() > bounds.bottom())
            window.moveBottom(bounds.bottom() - 1);
        QRect margins;
        // Back from a rectangle to margins: with bounds from 0 to 1919 and a window from 100 to
        // 1819, left and right both become 100.
        margins.setCoords(window.left() - bounds.left(), window.top() - bounds.top(), bounds.right() - window.right(),
                          bounds.bottom() - window.bottom());
        group->setCrop(margins);
        return;
    }
    if (m_layoutType != LayoutType::Preview && m_lastShowGear) {
        m_gearHover = m_gearRect.contains(pos);
        if (m_layoutType == LayoutType::Program)
            m_delayHover = m_delayRect.contains(pos);
    }
}

void NormalItem::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The presses of a double click also reach mousePressEvent(), but they select nothing here
    // because Preview is not a source.
    if (m_layoutType != LayoutType::Preview || event->button() != Qt::LeftButton
        || !m_previewRect.contains(rounded(event->localPos())))
        return;
    if (ModelManager* model = ModelManager::instance())
        model->commandChange(Model(CommandType::SwitcherAuto, LayoutType::Switcher, 0, ValueType::Boolean, QStringLiteral("1")),
                             false);
}

// Shared by dragMoveEvent() and dropEvent(), so both accept the same drags. The two results are
// written only when it returns true.
bool NormalItem::dropSlot(QDropEvent* event, int* layoutType, int* layoutIndex) const
{
    if (m_layoutType != LayoutType::Preview && m_layoutType != LayoutType::Program)
        return false;
    // A drag from another application has no source widget and is refused.
    if (!event->source() || !m_previewRect.contains(event->pos()))
        return false;
    auto* list = qobject_cast<ListWidget*>(event->source());
    if (!list)
        return false;
    const int type = list->layoutType();
    if (type != LayoutType::Clip && type != LayoutType::Still && type != LayoutType::Me)
        return false;
    *layoutType = type;
    *layoutIndex = list->layoutIndex();
    return true;
}

bool NormalItem::dragMoveEvent(QDragMoveEvent* event)
{
    int type = 0, index = 0;
    if (!dropSlot(event, &type, &index))
        return false;
    // Qt delivers the drop only if the move before it was accepted.
    event->accept();
    return true;
}

bool NormalItem::dropEvent(QDropEvent* event)
{
    int type = 0, index = 0;
    if (!dropSlot(event, &type, &index))
        return false;
    // dropSlot() lets only Preview and Program through, so the second choice stands for Program.
    select(m_layoutType == LayoutType::Preview ? CommandType::SwitcherSelectPvw : CommandType::SwitcherSelectPgm, type, index);
    event->accept();
    return true;
}
