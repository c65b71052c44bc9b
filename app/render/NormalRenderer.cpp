/*
 * Paints two big monitor tiles and a grid of source tiles on either side of a splitter handle, and
 * passes mouse and drag input on to those tiles. The handle rectangle is computed from a stored
 * fraction of the view or moved directly by a drag, and both areas are cut from it. Tiles get
 * their rectangles only in the next composition, when compose() runs layoutSection(). render() and
 * renderOnWindow() choose the target and whether an earlier picture can be reused, then hand over
 * to compose(), which compares hash keys to find the tiles to redraw. initialize() has to come
 * first, since later code relies on the tile order it sets up.
 */
#include "app/render/NormalRenderer.h"

#include "app/common/ProgramWindow.h"
#include "app/control/Model.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/render/BaseRenderView.h"
#include "app/render/Checkerboard.h"
#include "app/render/MixSource.h"
#include "app/render/NormalItem.h"
#include "app/render/SourceTile.h"
#include "app/render/TileDrawSizes.h"
#include "app/render/ViewPicture.h"
#include "libcommon/gl/BgraStorage.h"
#include "libcommon/gl/GLWrappers.h"
#include "libcommon/util/Utility.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QGLWidget>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QResizeEvent>
#include <QSettings>
#include <QStyle>
#include <QtDebug>

#include <algorithm>

namespace {
enum SectionIndex { ProgramSection = 0, SourceSection = 1 };

const QString kHorizontal = QStringLiteral("tq.splitterpos.horizontal");
const QString kVertical = QStringLiteral("tq.splitterpos.vertical");

QPoint rounded(const QPointF& point) { return QPoint(qRound(point.x()), qRound(point.y())); }
} // namespace

NormalRenderer::NormalRenderer(BaseRenderView* view) : BaseRenderer(view) {}

NormalRenderer::~NormalRenderer()
{
    qDeleteAll(m_items);
    m_items.clear();
    delete m_frameBuffer;
}

double NormalRenderer::defaultPosition(bool portrait, int sourceRows)
{
    if (portrait)
        return 0.63522;
    return sourceRows == 2 ? 0.68 : 0.73;
}

QString NormalRenderer::settingsKey() const { return m_portrait ? kVertical : kHorizontal; }

// Fills the sections and the tile list but computes no areas: these stay empty until a resize, a
// canvas change or restoreGui() calls computeAreas().
void NormalRenderer::initialize(const QSize& canvas)
{
    QMutexLocker lock(&m_mutex);
    m_canvas = canvas;
    DarkUX* dark = DarkUX::instance();
    m_handleColor = dark ? dark->palette().color(QPalette::Current, QPalette::Window) : QColor(53, 53, 53);
    // Ten steps darker than the handle in each channel and clamped at 0, so the fallback grey of
    // 53 gives a background of 43.
    m_background = QColor(std::max(0, m_handleColor.red() - 10), std::max(0, m_handleColor.green() - 10),
                          std::max(0, m_handleColor.blue() - 10), 255);
    m_portrait = canvas.height() > canvas.width();
    m_sourceRows = std::max(1, int(SlotCount::SourceRows));

    const int sources = SlotCount::Cam + SlotCount::Clip + SlotCount::Still + SlotCount::Me;
    Section& big = m_sections[ProgramSection];
    big.rows = 1;
    big.columns = 2;
    big.minimum = 200;
    big.natural = QSize(2 * canvas.width(), canvas.height());
    Section& small = m_sections[SourceSection];
    small.rows = m_sourceRows;
    // The division is by whole rows: 12 sources in 2 rows make 6 columns. Both counts are kept at
    // 1 or more because layoutSection() divides by them.
    small.columns = std::max(1, sources / m_sourceRows);
    small.natural = QSize(small.columns * canvas.width(), small.rows * canvas.height());

    // These two must be the first entries. layoutSection() and minExtent() take everything from
    // index 2 on as sources, and compose() can copy the preview's picture to the program tile only
    // when the preview comes first.
    for (int type : {int(LayoutType::Preview), int(LayoutType::Program)}) {
        auto* tile = new NormalItem(type, 0, QRect());
        tile->setLayoutType(type, 0);
        m_items.append(tile);
    }
    const std::pair<int, int> kinds[] = {{LayoutType::Cam, SlotCount::Cam},
                                         {LayoutType::Clip, SlotCount::Clip},
                                         {LayoutType::Still, SlotCount::Still},
                                         {LayoutType::Me, SlotCount::Me}};
    for (const auto& kind : kinds)
        for (int index = 0; index < kind.second; ++index) {
            auto* tile = new NormalItem(kind.first, index, QRect());
            tile->setLayoutType(kind.first, index);
            m_items.append(tile);
        }
    // Needs the tiles in place, because minExtent() asks the first one for its minimum size and
    // falls back to 120 on an empty list.
    small.minimum = minExtent(SourceSection);
    QSettings settings;
    // Read last: the key depends on the orientation and the default also on the number of source
    // rows, both set above.
    m_position = settings.value(settingsKey(), defaultPosition(m_portrait, m_sourceRows)).toDouble();
}

void NormalRenderer::canvasChange(const QSize& canvas)
{
    QMutexLocker lock(&m_mutex);
    m_canvas = canvas;
    m_portrait = canvas.height() > canvas.width();
    for (Section& section : m_sections)
        section.natural = QSize(section.columns * canvas.width(), section.rows * canvas.height());
    m_sections[SourceSection].minimum = minExtent(SourceSection);
    m_position += 0.01;
    computeAreas(m_view->size());
}

// Gives the least width (portrait) or height (landscape) a section may be dragged to. With a tile
// minimum of 120, two monitors in portrait need 2 * 120 / 1 = 240, and 12 sources in 2 rows need
// 12 * 120 / 2 = 720. In landscape, 2 source rows on a 3:2 canvas need 240 / 1.5 = 160. The caller
// holds m_mutex.
int NormalRenderer::minExtent(int index) const
{
    const Section& section = m_sections[index];
    const int tileMin = m_items.isEmpty() ? 120 : m_items.first()->minSize();
    if (m_portrait) {
        const int count = index == ProgramSection ? 2 : std::max(0, m_items.size() - 2);
        return count * tileMin / std::max(1, section.rows);
    }
    if (index == ProgramSection)
        return section.minimum;
    // An empty canvas has no aspect ratio, so no minimum is imposed and the division below is
    // avoided.
    if (m_canvas.width() <= 0 || m_canvas.height() <= 0)
        return 0;
    return int(m_sourceRows * tileMin / (double(m_canvas.width()) / m_canvas.height()));
}

// Places the handle at the stored fraction, truncated to a pixel. QRect's corner constructor
// includes both corners, so s to s + 4 is five pixels: 0.63522 of a width of 1000 gives columns
// 635 to 639.
void NormalRenderer::computeAreas(const QSize& view)
{
    const int W = view.width(), H = view.height();
    if (m_portrait) {
        const int s = int(m_position * W);
        m_handle = QRect(QPoint(s, 0), QPoint(s + 4, H - 1));
    } else {
        const int s = int(m_position * H);
        m_handle = QRect(QPoint(0, s), QPoint(W - 1, s + 4));
    }
    areasFromHandle(view);
}

// Cuts the two areas from the handle as it stands, so a drag can move the handle and call this
// without going through the fraction. The area right of or below the handle begins on its last
// pixel, the other ends just before its first: a handle over columns 635 to 639 gives sources 0 to
// 634 and program 639 onwards.
void NormalRenderer::areasFromHandle(const QSize& view)
{
    const int W = view.width(), H = view.height();
    if (m_portrait) {
        m_programArea = QRect(QPoint(m_handle.right(), 0), QPoint(W - 1, H - 1));
        m_sourceArea = QRect(QPoint(0, 0), QPoint(m_handle.left() - 1, H - 1));
    } else {
        m_programArea = QRect(QPoint(0, 0), QPoint(W - 1, m_handle.top() - 1));
        m_sourceArea = QRect(QPoint(0, m_handle.bottom()), QPoint(W - 1, H - 1));
    }
}

QRect NormalRenderer::layoutSection(int index, const QRect& area)
{
    Section& section = m_sections[index];
    // An unchanged area keeps the tile rectangles already set, so a composition without a layout
    // change costs only this comparison.
    if (area == section.area)
        return section.bounding;
    section.area = area;
    // The largest size of the section's own proportions that fits: 3840x1080 in an area of
    // 1000x600 becomes 1000x281.
    const QSize size = section.natural.scaled(area.size(), Qt::KeepAspectRatio);
    // Each section is pushed against the handle, which leaves the spare space at the outer edges
    // of the view.
    Qt::Alignment alignment;
    if (m_portrait)
        alignment = (index == ProgramSection ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    else
        alignment = Qt::AlignHCenter | (index == ProgramSection ? Qt::AlignBottom : Qt::AlignTop);
    QRect fitted = QStyle::alignedRect(Qt::LeftToRight, alignment, size, area);
    // Moving one edge of a QRect changes its width, so here the tiles get narrower instead of
    // shifting. The edge moved is the one facing the handle.
    if (m_portrait) {
        if (index == ProgramSection)
            fitted.setLeft(fitted.left() + 3);
        else
            fitted.setRight(fitted.right() - (section.spacing + section.columns));
    }
    section.fitted = fitted;
    const int tileW = fitted.width() / section.columns;
    const int tileH = fitted.height() / section.rows;
    int x0 = fitted.left();
    // Whole-pixel tiles can leave a remainder, which is split to centre the grid: 1000 pixels over
    // 6 columns give tiles of 166, leaving 4, so the grid starts 2 pixels in.
    if (index == SourceSection)
        x0 = fitted.left() + (fitted.width() - tileW * section.columns) / 2;
    const int first = index == ProgramSection ? 0 : 2;
    const int count = index == ProgramSection ? 2 : section.rows * section.columns;
    QRect bounding;
    for (int i = 0; i < count && first + i < m_items.size(); ++i) {
        const int r = i / section.columns, c = i % section.columns;
        // The gaps are added on top of the tile widths, and the shift by half the column count
        // takes some of that back. With two columns and a spacing of 2 the pair moves 1 pixel
        // left, so the gap straddles the middle.
        const QRect rect(x0 + c * tileW + c * section.spacing - section.columns / 2,
                         fitted.top() + r * (tileH + section.spacing), tileW, tileH);
        m_items.at(first + i)->setPreviewRect(rect);
        bounding = bounding.united(rect);
    }
    section.bounding = bounding;
    return bounding;
}

namespace {
// Folds one value into a running key. The multiplication wraps, which is defined for unsigned
// types, and makes the order of the values count. Equal keys are taken to mean nothing changed, so
// whatever affects a picture has to be mixed in.
quint64 mixKey(quint64 key, quint64 value) { return (key ^ value) * 1099511628211ull; }
quint64 rectKey(quint64 key, const QRect& r)
{
    // Going through quint32 gives a negative coordinate a fixed 32-bit pattern instead of
    // sign-extending it over the upper half of the key.
    for (int v : {r.x(), r.y(), r.width(), r.height()})
        key = mixKey(key, quint64(quint32(v)));
    return key;
}
} // namespace

// Returns the constant 0 without a slot or engine and 1 for a slot that has no texture to show, so
// such a tile is redrawn only when its look changes or it moves between these states.
quint64 NormalRenderer::sourceKey(NormalItem* item) const
{
    // Read under the canvas-change mutex, as the draw reads it: a slot's source and texture are
    // swapped there. A source's texture takes its pictures only in the engine's frames.
    MediaManager* media = MediaManager::instance();
    KinetEngine* engine = KinetEngine::instance();
    MediaGroup* group = media ? media->itemOfType(item->layoutType(), item->layoutIndex()) : nullptr;
    if (!group || !engine)
        return 0;
    GLTexture* texture = group->media() ? group->texture() : nullptr;
    if (!texture || !texture->textureFbo())
        return 1;
    // The addresses stand for which source and texture are in the slot, not for their content. The
    // engine's frame count added next covers the content, so a tile with a texture is due again
    // after each engine frame.
    quint64 key = mixKey(mixKey(1469598103934665603ull, quintptr(group->media())), quintptr(texture));
    key = mixKey(key, quint64(engine->framesRendered()));
    key = rectKey(key, group->renderCropRect());
    key = rectKey(key, texture->rect());
    key = mixKey(mixKey(key, group->flip() ? 1u : 0u), quint64(quint32(group->rotate())));
    return key;
}

// Includes every tile's rectangle, so layoutSection() must have run for both sections before this
// is called.
quint64 NormalRenderer::wholeKey(const QSize& size, double ratio, bool flip, int background) const
{
    KinetEngine* engine = KinetEngine::instance();
    quint64 key = 1469598103934665603ull;
    key = rectKey(key, QRect(QPoint(0, 0), size));
    // The ratio is compared in thousandths, 1.25 as 1250, so tiny floating-point differences do
    // not force a whole picture.
    key = mixKey(key, quint64(qRound64(ratio * 1000.0)));
    key = mixKey(key, flip ? 1u : 0u);
    key = mixKey(key, quint64(background));
    key = mixKey(mixKey(key, m_background.rgba()), m_handleColor.rgba());
    key = rectKey(rectKey(rectKey(key, m_handle), m_programArea), m_sourceArea);
    key = rectKey(key, QRect(QPoint(0, 0), m_canvas));
    key = mixKey(key, engine && engine->isInitialize() ? 1u : 0u);
    for (const NormalItem* item : m_items)
        key = rectKey(key, item->previewRect());
    return key;
}

void NormalRenderer::render(double ratio, bool flip)
{
    // Cleared before any early return, so that a call that draws nothing does not report the
    // previous picture's changes again.
    m_lastChange = Change();
    const std::optional<QSize> size = ViewPicture::begin(m_view, ratio);
    if (!size)
        return;
    QMutexLocker lock(&m_mutex);
    // The picture kept on the window is not the frame buffer's: that is drawn whole again.
    bool whole = m_keptOnWindow;
    m_keptOnWindow = false;
    // A buffer that was resized holds no earlier picture to draw single tiles over.
    if (ViewPicture::fit(m_frameBuffer, *size)) {
        qDebug() << "NormalRenderer cache resized";
        whole = true;
    }
    QPainter painter(m_frameBuffer);
    ViewPicture::scale(painter, *m_frameBuffer, ratio, flip);
    compose(painter, *size, ratio, flip, whole);
}

// Draws straight on the window, unscaled and unflipped, and returns true only once a picture was
// composed. After a render(), the first call here draws everything even if the window kept its
// content; a second one in a row with kept set can draw just the changed tiles.
bool NormalRenderer::renderOnWindow(QGLWidget* window, bool kept)
{
    m_lastChange = Change();
    const std::optional<QSize> size = ViewPicture::begin(m_view, 1.0);
    if (!size)
        return false;
    QMutexLocker lock(&m_mutex);
    QPainter painter(window);
    // begin() has succeeded at this point, so the scene must be ended here; on the normal path
    // compose() does that. m_keptOnWindow stays as it was because nothing was painted.
    if (!painter.isActive()) {
        m_view->endScene();
        return false;
    }
    // Drawn over the last picture only where that is the one this renderer drew there.
    const bool whole = !kept || !m_keptOnWindow;
    m_keptOnWindow = true;
    compose(painter, *size, 1.0, false, whole);
    return true;
}

// Works in a fixed order: lay out, collect the keys, paint the background if needed, then the due
// tiles, the area frames and the overlay. It also ends the painter and the scene, so callers must
// use neither afterwards.
void NormalRenderer::compose(QPainter& painter, const QSize& size, double ratio, bool flip, bool whole)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int W = m_view->width(), H = m_view->height();
    // Brushes and the pen made once: one made from a colour for each fill would allocate per
    // picture.
    if (m_backgroundBrush.color() != m_background)
        m_backgroundBrush = QBrush(m_background);
    if (m_handleBrush.color() != m_handleColor)
        m_handleBrush = QBrush(m_handleColor);
    static const QBrush darkBrush(QColor(10, 10, 10));
    static const QBrush blackBrush(Qt::black);
    static const QPen framePen(darkBrush, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);

    const int background = Checkerboard::preference();
    // Has to precede wholeKey(), which hashes the tile rectangles set here.
    const QRect bounds[2] = {layoutSection(ProgramSection, m_programArea), layoutSection(SourceSection, m_sourceArea)};
    // The picture is kept between compositions: only the tiles whose picture or look changed
    // are drawn again over it, the whole picture when the layout, the colours or the overlay
    // changed, and at least every kWholeMs.
    const quint64 layout = wholeKey(size, ratio, flip, background);
    // The timer is invalid until the first whole picture has been drawn, which makes the first
    // composition a whole one whatever the key says. The overlay is painted over the tiles, so
    // while it is shown the picture beneath it is renewed each time.
    if (layout != m_wholeKey || m_view->isInfoShown() || !m_sinceWhole.isValid()
        || m_sinceWhole.elapsed() >= kWholeMs)
        whole = true;
    KinetEngine* engine = KinetEngine::instance();
    const int safeArea = m_safeArea;
    // What each tile would show: its picture's stamp and its look.
    QVector<quint64> keys(m_items.size());
    {
        // A null mutex makes the locker do nothing. This lock is taken while m_mutex is held, so
        // code that holds the engine's mutex must not wait for m_mutex, or the two threads could
        // deadlock. The scope releases it before any drawing starts.
        QMutexLocker canvas(engine ? engine->canvasChangeMutex() : nullptr);
        for (int i = 0; i < m_items.size(); ++i) {
            NormalItem* item = m_items.at(i);
            quint64 picture = 0;
            if (item->layoutType() == LayoutType::Program)
                picture = quint64(engine ? engine->framesMixed() : 0);
            else if (item->layoutType() == LayoutType::Preview)
                picture = mixKey(quint64(engine ? engine->previewMixes() : 0), quint64(safeArea));
            else
                picture = sourceKey(item);
            keys[i] = picture;
        }
    }
    for (int i = 0; i < m_items.size(); ++i)
        keys[i] = mixKey(keys[i], m_items.at(i)->lookKey());
    if (whole) {
        painter.fillRect(QRect(0, 0, W, H), m_backgroundBrush);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_handleBrush);
        painter.drawRect(m_handle);
        // The dark rectangles lie behind the tiles and show through the gaps between them.
        if (background == Checkerboard::CheckerboardBackground) {
            painter.setBrush(darkBrush);
            for (const QRect& rect : bounds)
                painter.drawRect(rect);
        }
        m_wholeKey = layout;
        // Counts from the last whole picture, whatever caused it, so a layout change also
        // postpones the periodic one.
        m_sinceWhole.restart();
        m_wholePictures += 1;
    }
    m_drawnKeys.resize(m_items.size());
    int drawn = 0;
    // The tiles drawn again, in device pixels, with the frames' lines around them.
    QVector<QRect> parts;
    // An index of -1, meaning no such tile, is never due.
    auto redrawn = [&](int i) { return i >= 0 && (whole || keys[i] != m_drawnKeys[i]); };
    // The program tile, where both monitors are drawn this time and the preview comes first:
    // the preview's picture is copied to it when the two show one standing source.
    int previewAt = -1, programAt = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->layoutType() == LayoutType::Preview)
            previewAt = i;
        else if (m_items.at(i)->layoutType() == LayoutType::Program)
            programAt = i;
    }
    // Must be settled before the loop: once the loop stores a tile's new key, redrawn() would
    // answer false for it.
    NormalItem* programTile =
        previewAt < programAt && redrawn(previewAt) && redrawn(programAt) ? m_items.at(programAt) : nullptr;
    m_tileSizes.setTiles(m_items.size());
    bool programCopied = false;
    for (int i = 0; i < m_items.size(); ++i) {
        NormalItem* item = m_items.at(i);
        if (!redrawn(i))
            continue;
        // This key was taken before the drawing. If a new frame arrives meanwhile, the next key
        // differs and the tile is drawn again rather than left stale.
        m_drawnKeys[i] = keys[i];
        ++drawn;
        const QRect& rect = item->previewRect();
        const bool big = item->layoutType() == LayoutType::Preview || item->layoutType() == LayoutType::Program;
        painter.setPen(Qt::NoPen);
        // The two monitors and the smaller source tiles use separate checkerboard images, as their
        // sizes differ.
        auto tileBackground = [&] {
            if (background == Checkerboard::BlackBackground)
                painter.fillRect(rect, blackBrush);
            else
                Checkerboard::draw(painter, m_checker[big ? 0 : 1], rect);
        };
        if (item->layoutType() == LayoutType::Preview) {
            // If the copy succeeds, the program tile's turn below skips its picture but still adds
            // its meter and label. The safe-area guides are drawn after the copy, which keeps them
            // off the program tile.
            programCopied = programTile && MixSource::drawTwins(painter, rect, programTile->previewRect());
            if (!programCopied)
                MixSource::draw(painter, MixSource::Mix::Preview, item, rect, tileBackground);
            item->drawSafeArea(&painter, safeArea);
            m_tileSizes.note(i, TileDrawSizes::inDevice(painter, rect.size()));
        } else if (item->layoutType() == LayoutType::Program) {
            if (!programCopied)
                MixSource::draw(painter, MixSource::Mix::Program, item, rect, tileBackground);
            m_tileSizes.note(i, TileDrawSizes::inDevice(painter, rect.size()));
        } else {
            tileBackground();
            m_tileSizes.note(i, SourceTile::draw(painter, item));
        }
        item->drawVolumeMeter(&painter);
        item->drawText(&painter, item->layoutType() != LayoutType::Preview, 1.0, BaseItem::TopLeft);
        // The margin of 2 takes in the frame lines next to the tile, and toAlignedRect() rounds
        // outwards so no partly covered pixel is lost. Bounds of 100x50 at (10, 10) with a ratio
        // of 1.5 give 156x81 at (12, 12).
        const QRectF bounds = QRectF(item->drawnBounds()).adjusted(-2, -2, 2, 2);
        parts.append(QRectF(bounds.topLeft() * ratio, bounds.size() * ratio).toAlignedRect());
    }
    m_tilesDrawn += drawn;
    m_tileSizes.publish(m_view);
    // Redrawn tiles may have covered parts of the frame lines, so these go on top again. If no
    // tile was drawn the old lines are still intact. The engine's initialized state is part of
    // wholeKey(), so a change of it repaints the whole picture.
    if (engine && engine->isInitialize() && (whole || drawn > 0)) {
        painter.setPen(framePen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_programArea);
        painter.drawRect(m_sourceArea);
    }
    if (m_view->isInfoShown())
        m_view->renderInfo().render(painter);
    painter.end();
    // The parts are measured from the top, which does not match a flipped picture, so that one is
    // reported as whole. Not whole and without parts means nothing changed.
    m_lastChange.whole = whole || flip;
    m_lastChange.parts = m_lastChange.whole ? QVector<QRect>() : parts;
    m_view->endScene();
}

bool NormalRenderer::containInputs(int layoutType, int layoutIndex) { return item(layoutType, layoutIndex) != nullptr; }

// Takes no lock itself: programRect() and setTitle() call it with m_mutex held, and a plain QMutex
// cannot be locked twice by one thread.
NormalItem* NormalRenderer::item(int layoutType, int layoutIndex) const
{
    for (NormalItem* tile : m_items)
        if (tile->layoutType() == layoutType && tile->layoutIndex() == layoutIndex)
            return tile;
    return nullptr;
}

QRect NormalRenderer::programRect() const
{
    QMutexLocker lock(&m_mutex);
    NormalItem* tile = item(LayoutType::Program, 0);
    return tile ? tile->previewRect() : QRect();
}

QRect NormalRenderer::handleRect() const
{
    QMutexLocker lock(&m_mutex);
    return m_handle;
}

double NormalRenderer::splitterPosition() const
{
    QMutexLocker lock(&m_mutex);
    return m_position;
}

// Widens the five-pixel handle by 3 pixels on each side, so it can be grabbed over 11. The caller
// holds m_mutex.
QRect NormalRenderer::grabZone() const
{
    if (m_portrait)
        return QRect(QPoint(m_handle.left() - 3, m_handle.top()), QPoint(m_handle.right() + 3, m_handle.bottom()));
    return QRect(QPoint(m_handle.left(), m_handle.top() - 3), QPoint(m_handle.right(), m_handle.bottom() + 3));
}

void NormalRenderer::mousePressEvent(QMouseEvent* event)
{
    QMutexLocker lock(&m_mutex);
    const QPoint pos = rounded(event->localPos());
    // A press on the handle belongs to the splitter and is not passed on, even where the widened
    // zone overlaps a tile.
    if (grabZone().contains(pos)) {
        m_dragging = true;
        m_dragPoint = pos;
        return;
    }
    // The tiles are called with m_mutex held, so their handlers must not call back into a method
    // that locks it.
    for (NormalItem* tile : qAsConst(m_items))
        tile->mousePressEvent(event);
}

void NormalRenderer::mouseMoveEvent(QMouseEvent* event)
{
    QMutexLocker lock(&m_mutex);
    QPoint pos = rounded(event->localPos());
    const int W = m_view->width(), H = m_view->height();
    if (!m_dragging) {
        if (grabZone().contains(pos))
            m_view->setCursor(m_portrait ? Qt::SplitHCursor : Qt::SplitVCursor);
        else
            m_view->setCursor(Qt::ArrowCursor);
        for (NormalItem* tile : qAsConst(m_items))
            tile->mouseMoveEvent(event);
        return;
    }
    if (m_portrait) {
        int x = pos.x();
        // Rounds up to an even position, 301 to 302, so that after the first step the handle moves
        // by even amounts.
        if (x % 2)
            ++x;
        // A move past a limit is ignored, not clamped: the handle stays at its last accepted
        // place. m_dragPoint is left alone too, so the next accepted move is measured from there.
        if (x < minExtent(SourceSection) || W - x < minExtent(ProgramSection) || x < W - 9999)
            return;
        m_handle.translate(x - m_dragPoint.x(), 0);
        m_dragPoint = QPoint(x, pos.y());
        // Kept as a fraction so that a resize preserves the proportion: a handle at 500 of 1000
        // goes to 750 when the view grows to 1500.
        m_position = double(m_handle.left()) / W;
    } else {
        int y = pos.y();
        if (y % 2)
            ++y;
        // With a height of 1000 and a source minimum of 160, positions from 200 to 840 are
        // accepted.
        if (y < 200 || H - y < minExtent(SourceSection) || y < H - 9999)
            return;
        m_handle.translate(0, y - m_dragPoint.y());
        m_dragPoint = QPoint(pos.x(), y);
        m_position = double(m_handle.top()) / H;
    }
    areasFromHandle(m_view->size());
}

void NormalRenderer::mouseReleaseEvent(QMouseEvent* event)
{
    QMutexLocker lock(&m_mutex);
    // The position is saved once, at the end of a drag, and not on every move.
    if (m_dragging) {
        QSettings settings;
        settings.setValue(settingsKey(), m_position);
        settings.sync();
    }
    m_dragging = false;
    // A tile's release may open a modal dialog: the picture must go on meanwhile.
    const QList<NormalItem*> tiles = m_items;
    lock.unlock();
    for (NormalItem* tile : tiles)
        tile->mouseReleaseEvent(event);
}

void NormalRenderer::mouseDoubleClickEvent(QMouseEvent* event)
{
    QMutexLocker lock(&m_mutex);
    for (NormalItem* tile : qAsConst(m_items))
        if (tile->layoutType() != LayoutType::Program)
            tile->mouseDoubleClickEvent(event);
}

void NormalRenderer::leaveEvent(QEvent* event)
{
    QMutexLocker lock(&m_mutex);
    for (NormalItem* tile : qAsConst(m_items))
        tile->leaveEvent(event);
}

// Tiles are asked in list order and the first to accept ends the search; dragMoveEvent() and
// dropEvent() work the same way.
bool NormalRenderer::dragEnterEvent(QDragEnterEvent* event)
{
    QMutexLocker lock(&m_mutex);
    for (NormalItem* tile : qAsConst(m_items))
        if (tile->dragEnterEvent(event))
            return true;
    return false;
}

bool NormalRenderer::dragMoveEvent(QDragMoveEvent* event)
{
    QMutexLocker lock(&m_mutex);
    for (NormalItem* tile : qAsConst(m_items))
        if (tile->dragMoveEvent(event))
            return true;
    return false;
}

bool NormalRenderer::dropEvent(QDropEvent* event)
{
    QMutexLocker lock(&m_mutex);
    for (NormalItem* tile : qAsConst(m_items))
        if (tile->dropEvent(event))
            return true;
    return false;
}

// The stored fraction stays as it is; only the handle and areas are recomputed for the new size.
void NormalRenderer::resizeEvent(QResizeEvent* event)
{
    QMutexLocker lock(&m_mutex);
    computeAreas(event->size());
}

// Null until render() has made the buffer. renderOnWindow() neither creates nor updates it.
QGLFramebufferObject* NormalRenderer::frameBuffer() { return m_frameBuffer; }

// Resets and saves the position for the current orientation only; the value stored for the other
// one remains.
void NormalRenderer::restoreGui()
{
    QMutexLocker lock(&m_mutex);
    m_position = defaultPosition(m_portrait, m_sourceRows);
    computeAreas(m_view->size());
    QSettings settings;
    settings.setValue(settingsKey(), m_position);
    settings.sync();
}

void NormalRenderer::updateMeters()
{
    QMutexLocker lock(&m_mutex);
    for (NormalItem* tile : qAsConst(m_items))
        tile->updateMeter();
    ProgramWindow* window = ProgramWindow::instance();
    // Copied here under the lock so that compose(), on the display thread, need not ask the
    // window. Without a window it is 0.
    m_safeArea = window ? window->safeAreaShown() : 0;
}

QString NormalRenderer::toolTipAt(const QPoint& pos) const
{
    QMutexLocker lock(&m_mutex);
    for (const NormalItem* tile : m_items) {
        const QString tip = tile->toolTipAt(pos);
        if (!tip.isEmpty())
            return tip;
    }
    return QString();
}

void NormalRenderer::setTitle(int layoutType, int layoutIndex, const QString& title)
{
    QMutexLocker lock(&m_mutex);
    // A title for a slot that has no tile is dropped.
    if (NormalItem* tile = item(layoutType, layoutIndex))
        tile->setDisplayName(title);
}
