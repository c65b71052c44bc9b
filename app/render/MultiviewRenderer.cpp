/*
 * Keeps the tiles of the multiview and paints them into one frame buffer. A new setting goes
 * through rebuild(), which fits the canvas into the view, makes the tiles with defaultItems() and
 * places them with layoutTiles(). render() then draws the tiles in list order, and input events
 * are moved by m_offset and offered to the same list. The mutex guards setting, tiles and geometry
 * between the user-interface and display threads. It isn't recursive, so the private helpers
 * expect it held, and changed() is emitted only after its release.
 */
#include "app/render/MultiviewRenderer.h"

#include "app/common/ProgramWindow.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/render/BaseRenderView.h"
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

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>

namespace {

// Upper bound for the number of tiles made, whatever layout number a stored setting holds.
constexpr int kMaxTiles = 20;

// Quarter-unit places (column, row) of the tiles of layouts 10 and 13 per layout position; the
// large tiles come first (two in layout 10, one in layout 13) and span 2 x 2 quarters.
struct Quarter {
    // Counted in quarters of the canvas width, 0 to 3; a large tile starts at 0 or 2 so that its
    // two columns fit.
    int column;
    int row;
};

// First subscript is layoutPosition (0 top, 1 bottom, 2 left, 3 right for the large pair), second
// the tile's place in m_items. As PREVIEW and PROGRAM are the first two default tiles, they get
// the large places.
const Quarter kLayout10[4][10] = {
    {{0, 0}, {2, 0}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}},
    {{0, 2}, {2, 2}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}},
    {{0, 0}, {0, 2}, {2, 0}, {3, 0}, {2, 1}, {3, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}},
    {{2, 0}, {2, 2}, {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}},
};

// Here the first subscript names the corner of the single large tile: 0 left top, 1 left bottom, 2
// right top, 3 right bottom. Its 4 quarters and the 12 small tiles fill all 16.
const Quarter kLayout13[4][13] = {
    {{0, 0}, {2, 0}, {3, 0}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}},
    {{0, 2}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}},
    {{2, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}},
    {{2, 2}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}},
};

QPoint rounded(const QPointF& point) { return QPoint(qRound(point.x()), qRound(point.y())); }

// True for the types that have numbered slots; only for these does defaultItems() check a stored
// index against SlotCount.
bool isSlotType(int type)
{
    return type == LayoutType::Cam || type == LayoutType::Clip || type == LayoutType::Still || type == LayoutType::Me;
}

// The caller owns the tile. Its rectangle is empty until layoutTiles() sets one, so it can't be
// hit before that.
NormalItem* makeTile(int type, int index, bool assign)
{
    auto* tile = new NormalItem(type, index, QRect());
    if (assign)
        tile->setLayoutType(type, index);
    return tile;
}

} // namespace

MultiviewRenderer::MultiviewRenderer(BaseRenderView* view) : BaseRenderer(view)
{
    // Takes the frame size from the engine's preset if there is an engine; otherwise, or with a
    // size of 0, m_frame stays at 1920 x 1080.
    if (KinetEngine* engine = KinetEngine::instance()) {
        const auto* video = engine->projectPreset()->videoOutput();
        if (video->width > 0 && video->height > 0)
            m_frame = QSize(video->width, video->height);
    }
}

MultiviewRenderer::~MultiviewRenderer()
{
    // The frame buffer is a GL object and is normally gone by now through releaseFrameBuffer(),
    // which sets the pointer to null; deleting null does nothing.
    qDeleteAll(m_items);
    m_items.clear();
    delete m_frameBuffer;
}

void MultiviewRenderer::setFrameSize(const QSize& frame)
{
    QMutexLocker lock(&m_mutex);
    // An empty frame would give the canvas no aspect, so the previous size is kept. Tiles already
    // laid out don't change until the next rebuild.
    if (frame.width() > 0 && frame.height() > 0)
        m_frame = frame;
}

void MultiviewRenderer::initialize(const QSize& viewSize, const MultiviewSetting* setting)
{
    QMutexLocker lock(&m_mutex);
    if (setting)
        m_setting = *setting;
    rebuild(viewSize);
}

// Called with the mutex held, by initialize() and setSetting(). It deletes every tile, so
// NormalItem pointers handed out earlier are invalid afterwards.
void MultiviewRenderer::rebuild(const QSize& viewSize)
{
    const QSize enlarged(m_frame.width() * 10, m_frame.height() * 10);
    m_canvas = Utility::calculateSize(viewSize, enlarged);
    // Half of the space left over goes to each side: a canvas of 640 x 360 in a view of 640 x 400
    // gets the offset (0, 20).
    m_offset = QPoint((viewSize.width() - m_canvas.width()) / 2, (viewSize.height() - m_canvas.height()) / 2);
    m_portrait = m_frame.width() < m_frame.height();
    qDeleteAll(m_items);
    m_items.clear();
    // A layout of -1 means none was chosen and becomes 10; the number is written back, so
    // setting() reports 10 too.
    if (m_setting.layout == -1)
        m_setting.layout = 10;
    m_viewSize = viewSize;
    const int count = m_setting.layout < 1 ? 0 : std::min(m_setting.layout, kMaxTiles);
    m_items = defaultItems(count);
    layoutTiles();
}

// Reads m_setting without locking, because rebuild() calls it with the mutex already held and a
// second lock would deadlock. The caller owns the returned tiles.
QList<NormalItem*> MultiviewRenderer::defaultItems(int count) const
{
    QList<NormalItem*> tiles;
    // PREVIEW and PROGRAM are added without looking at count, so even a count of 0 or 1 gives two
    // tiles.
    tiles.append(makeTile(LayoutType::None, 0, false));
    tiles.first()->setLayoutType(LayoutType::Preview, 0);
    tiles.append(makeTile(LayoutType::None, 0, false));
    tiles.last()->setLayoutType(LayoutType::Program, 0);
    for (int type : {int(LayoutType::Cam), int(LayoutType::Clip), int(LayoutType::Still), int(LayoutType::Me)}) {
        const int kinds = SlotCount::of(type);
        // Slots are used up type by type until count is reached; a small layout may therefore show
        // only the first types.
        for (int i = 0; i < kinds && tiles.size() < count; ++i)
            tiles.append(makeTile(type, i, true));
    }
    for (int i = 0; i < count && tiles.size() < count; ++i)
        tiles.append(makeTile(LayoutType::None, i, false));

    // cursor moves on only when an entry is used, so empty or invalid entries leave no gap. With
    // the entries empty, PROGRAM, PREVIEW, tile 0 becomes PROGRAM and tile 1 PREVIEW; the
    // remaining tiles keep their defaults, and entries beyond the last tile are dropped.
    int cursor = 0;
    for (const QMap<int, int>& source : m_setting.sources) {
        if (cursor >= tiles.size() || source.isEmpty())
            continue;
        // Each map is read as a single pair of type and slot index; if it held more, only the one
        // with the smallest key would count.
        const int type = source.firstKey();
        const int index = source.first();
        if (type == LayoutType::Preview || type == LayoutType::Program || type == LayoutType::None) {
            tiles.at(cursor++)->setLayoutType(type, 0);
        } else if (isSlotType(type) && index >= 0 && index < SlotCount::of(type)) {
            tiles.at(cursor++)->setLayoutType(type, index);
        }
    }
    return tiles;
}

// Computes the cells first and then insets them by the border. Expects the mutex held and m_canvas
// and m_items up to date.
void MultiviewRenderer::layoutTiles()
{
    const int W = m_canvas.width(), H = m_canvas.height();
    const int layout = m_setting.layout;
    QList<QRect> rects;
    if (layout == 4 || layout == 9 || layout == 16) {
        const int n = layout == 4 ? 2 : layout == 9 ? 3 : 4;
        // Whole-number division: a canvas 640 wide in 3 columns gives w = 213, and the last pixel
        // column stays background.
        const int w = W / n, h = H / n;
        for (int k = 0; k < m_items.size(); ++k) {
            // Row by row from the left: with n = 3, tile 4 lands in column 1, row 1.
            const int c = k % n, r = k / n;
            // This QRect constructor takes the bottom right point as part of the rectangle, hence
            // the - 1; without it neighbouring tiles would overlap by a pixel.
            rects.append(QRect(QPoint(c * w, r * h), QPoint(c * w + w - 1, r * h + h - 1)));
        }
    } else if (layout == 10 || layout == 13) {
        // Used as a table subscript below, so it must lie in 0 to 3; a stored 5 becomes 3. The
        // clamped value stays in the setting.
        m_setting.layoutPosition = std::clamp(m_setting.layoutPosition, 0, 3);
        const int x = W / 4, y = H / 4;
        const int large = layout == 10 ? 2 : 1;
        for (int k = 0; k < m_items.size() && k < layout; ++k) {
            const Quarter& q = layout == 10 ? kLayout10[m_setting.layoutPosition][k] : kLayout13[m_setting.layoutPosition][k];
            const int span = k < large ? 2 : 1;
            // On a 640 x 360 canvas a quarter is 160 x 90. Tile 1 of layout 10 at position 0 has
            // column 2, row 0 and span 2, so it reaches from (320, 0) to (639, 179).
            rects.append(QRect(QPoint(q.column * x, q.row * y), QPoint((q.column + span) * x - 1, (q.row + span) * y - 1)));
        }
    }
    const int b = m_setting.borderStyle;
    for (int k = 0; k < m_items.size(); ++k) {
        // Tiles without a cell, as with a layout number not handled above, get an empty rectangle,
        // which contains no point, so containItem() never returns them.
        if (k >= rects.size()) {
            m_items.at(k)->setPreviewRect(QRect());
            continue;
        }
        const QRect& r = rects.at(k);
        // With a border of 4 the cell (320, 0) to (639, 179) shrinks to (324, 4) to (635, 175).
        // render() paints the tally frame into the strip this leaves.
        m_items.at(k)->setPreviewRect(QRect(QPoint(r.left() + b, r.top() + b), QPoint(r.right() - b, r.bottom() - b)));
    }
}

void MultiviewRenderer::setSetting(const MultiviewSetting& setting)
{
    {
        QMutexLocker lock(&m_mutex);
        m_setting = setting;
        rebuild(m_viewSize);
    }
    // Emitted outside the lock's scope: a slot that calls setting() or itemNames() takes the mutex
    // itself and would deadlock if connected directly.
    emit changed();
}

void MultiviewRenderer::setEnableMouse(bool enable)
{
    {
        QMutexLocker lock(&m_mutex);
        // An unchanged value returns before the signal, so the project isn't written for nothing.
        if (m_setting.enableMouse == enable)
            return;
        m_setting.enableMouse = enable;
    }
    emit changed();
}

void MultiviewRenderer::setEnableVolumeMeter(bool enable)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_setting.enableVolumeMeter == enable)
            return;
        m_setting.enableVolumeMeter = enable;
    }
    emit changed();
}

void MultiviewRenderer::setEnableText(bool enable)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_setting.enableText == enable)
            return;
        m_setting.enableText = enable;
    }
    emit changed();
}

void MultiviewRenderer::setTextPosition(int position)
{
    QMutexLocker lock(&m_mutex);
    m_setting.textPosition = position;
}

// pos is moved into canvas coordinates first, since tile rectangles don't include the offset. The
// border strip between tiles hits nothing. The pointer is good on the user-interface thread until
// the next rebuild.
NormalItem* MultiviewRenderer::containItem(const QPoint& pos) const
{
    QMutexLocker lock(&m_mutex);
    const QPoint local = pos - m_offset;
    for (NormalItem* tile : m_items)
        if (tile->previewRect().contains(local))
            return tile;
    return nullptr;
}

void MultiviewRenderer::setItemSource(NormalItem* item, int layoutType, int layoutIndex)
{
    QMutexLocker lock(&m_mutex);
    // Compares pointers only and never looks into item, so a tile deleted by a rebuild is ignored.
    // No changed() is emitted and m_setting.sources stays as it was; the caller does the saving.
    if (m_items.contains(item))
        item->setLayoutType(layoutType, layoutIndex);
}

MultiviewSetting MultiviewRenderer::setting() const
{
    QMutexLocker lock(&m_mutex);
    return m_setting;
}

QList<NormalItem*> MultiviewRenderer::items() const
{
    QMutexLocker lock(&m_mutex);
    return m_items;
}

// Names what the tiles show now, so sources set through setItemSource() are included although
// m_setting.sources doesn't have them.
QStringList MultiviewRenderer::itemNames() const
{
    QMutexLocker lock(&m_mutex);
    QStringList names;
    for (NormalItem* tile : m_items)
        names.append(ModelManager::DisplayLayoutName(tile->layoutType(), tile->layoutIndex(), true, true));
    return names;
}

QPoint MultiviewRenderer::canvasOffset() const
{
    QMutexLocker lock(&m_mutex);
    return m_offset;
}

QSize MultiviewRenderer::canvasSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_canvas;
}

void MultiviewRenderer::canvasChange(const QSize& size)
{
    QMutexLocker lock(&m_mutex);
    // Only notes the size; canvas and tiles follow at the next setSetting(), which rebuilds for
    // m_viewSize.
    m_viewSize = size;
}

bool MultiviewRenderer::containInputs(int layoutType, int layoutIndex)
{
    QMutexLocker lock(&m_mutex);
    for (NormalItem* tile : qAsConst(m_items))
        if (tile->layoutType() == layoutType && tile->layoutIndex() == layoutIndex)
            return true;
    return false;
}

// Draws one picture. The lock is held from the copy of the setting to the end, so the
// user-interface thread can't delete a tile while it is being drawn; in turn, its calls wait for
// the picture.
void MultiviewRenderer::render(double ratio, bool flip)
{
    const std::optional<QSize> size = ViewPicture::begin(m_view, ratio);
    // Nothing is drawn and m_frameBuffer stays as it is, so frameBuffer() goes on returning the
    // earlier picture.
    if (!size)
        return;
    QMutexLocker lock(&m_mutex);
    const MultiviewSetting setting = m_setting;
    // Must come before the painter, which paints into the buffer this leaves in m_frameBuffer.
    ViewPicture::fit(m_frameBuffer, *size);
    QPainter painter(m_frameBuffer);
    ViewPicture::scale(painter, *m_frameBuffer, ratio, flip);
    // From here on coordinates are those of the canvas, the same ones the tile rectangles and the
    // moved input events use.
    painter.translate(m_offset);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Brushes made once: a brush made from a colour for each fill would allocate per picture.
    static const QBrush tileBrush(QColor(10, 10, 10, 255));
    static const QBrush previewFrame(Qt::green);
    static const QBrush programFrame(Qt::red);
    painter.fillRect(QRect(0, 0, m_view->width(), m_view->height()), m_backgroundBrush);

    // Titles are doubled with the thick border but only 1.2 times as large for a portrait frame,
    // whose tiles are narrower.
    const double titleScale = setting.borderStyle == MultiviewSetting::Thin ? 1.0 : m_portrait ? 1.2 : 2.0;
    m_tileSizes.setTiles(m_items.size());
    for (int i = 0; i < m_items.size(); ++i) {
        NormalItem* item = m_items.at(i);
        const QRect& rect = item->previewRect();
        const int type = item->layoutType();
        painter.setPen(Qt::NoPen);
        // The tally frame is filled 4 pixels larger than the tile and the tile is painted over it,
        // so only the rim remains: green for colour type 1, red for 2. PREVIEW and PROGRAM tiles
        // get none.
        if (setting.borderStyle == MultiviewSetting::Thick && type != LayoutType::Preview && type != LayoutType::Program) {
            const int tally = item->colorType();
            if (tally == 1)
                painter.fillRect(rect.adjusted(-4, -4, 4, 4), previewFrame);
            else if (tally == 2)
                painter.fillRect(rect.adjusted(-4, -4, 4, 4), programFrame);
        }
        // Handed to MixSource::draw() as a callback for the two mix tiles; the other tiles call it
        // directly before their source is drawn.
        auto tileBackground = [&] { painter.fillRect(rect, tileBrush); };
        if (type == LayoutType::Preview) {
            MixSource::draw(painter, MixSource::Mix::Preview, item, rect, tileBackground, m_offset);
            item->drawSafeArea(&painter, m_safeArea);
            m_tileSizes.note(i, TileDrawSizes::inDevice(painter, rect.size()));
        } else if (type == LayoutType::Program) {
            MixSource::draw(painter, MixSource::Mix::Program, item, rect, tileBackground, m_offset);
            m_tileSizes.note(i, TileDrawSizes::inDevice(painter, rect.size()));
        } else {
            tileBackground();
            m_tileSizes.note(i, SourceTile::draw(painter, item, m_frame, m_offset));
        }
        // Meter and title come after the picture so that they lie on top of it.
        if (setting.enableVolumeMeter)
            item->drawVolumeMeter(&painter);
        if (setting.enableText)
            item->drawText(&painter, false, titleScale, BaseItem::TextPosition(setting.textPosition));
    }
    // Ended by hand, because the painter would otherwise live until the function returns, and its
    // drawing has to be finished in the frame buffer before endScene().
    painter.end();
    m_tileSizes.publish(m_view);
    m_view->endScene();
}

void MultiviewRenderer::releaseFrameBuffer()
{
    QMutexLocker lock(&m_mutex);
    // Set to null afterwards so that neither the destructor nor a later call deletes it twice, and
    // compose() sees that there is no picture.
    delete m_frameBuffer;
    m_frameBuffer = nullptr;
}

QGLFramebufferObject* MultiviewRenderer::frameBuffer()
{
    QMutexLocker lock(&m_mutex);
    return m_frameBuffer;
}

template <typename Fn> void MultiviewRenderer::forTiles(QMouseEvent* event, Fn fn)
{
    // Rounded to whole pixels before the shift: (100.6, 50.4) with the offset (0, 20) becomes
    // (101, 30). The tiles get a copy, so accepting or ignoring it doesn't touch the original
    // event.
    const QPointF local = QPointF(rounded(event->localPos()) - m_offset);
    QMouseEvent moved(event->type(), local, local, event->screenPos(), event->button(), event->buttons(),
                      event->modifiers());
    for (NormalItem* tile : qAsConst(m_items))
        fn(tile, &moved);
}

void MultiviewRenderer::mousePressEvent(QMouseEvent* event)
{
    QMutexLocker lock(&m_mutex);
    // The right button is kept from the tiles, as it opens the window's context menu.
    if (!m_setting.enableMouse || event->button() == Qt::RightButton)
        return;
    // The tiles handle this with the mutex held, so a tile's handler must not call a renderer
    // method that locks it.
    forTiles(event, [](NormalItem* tile, QMouseEvent* e) { tile->mousePressEvent(e); });
}

void MultiviewRenderer::mouseReleaseEvent(QMouseEvent* event)
{
    // A tile's release may open a modal dialog (the gear): the pictures go on meanwhile, so the
    // tiles get it without the lock. Tiles are deleted only on this thread, and each is checked
    // to be listed still before it is called.
    QMutexLocker lock(&m_mutex);
    if (!m_setting.enableMouse)
        return;
    // A copy of the list, so the loop below isn't disturbed if a dialog's event loop leads to a
    // rebuild. The position is worked out before unlocking because m_offset is guarded too.
    const QList<NormalItem*> tiles = m_items;
    const QPointF local = QPointF(rounded(event->localPos()) - m_offset);
    lock.unlock();
    QMouseEvent moved(event->type(), local, local, event->screenPos(), event->button(), event->buttons(),
                      event->modifiers());
    for (NormalItem* tile : tiles) {
        {
            QMutexLocker check(&m_mutex);
            // Looks for the pointer only; a tile deleted since the copy was made is passed over
            // without being touched.
            if (!m_items.contains(tile))
                continue;
        }
        tile->mouseReleaseEvent(&moved);
    }
}

void MultiviewRenderer::mouseDoubleClickEvent(QMouseEvent* event)
{
    QMutexLocker lock(&m_mutex);
    if (!m_setting.enableMouse)
        return;
    forTiles(event, [](NormalItem* tile, QMouseEvent* e) { tile->mouseDoubleClickEvent(e); });
}

void MultiviewRenderer::mouseMoveEvent(QMouseEvent* event)
{
    QMutexLocker lock(&m_mutex);
    if (!m_setting.enableMouse)
        return;
    forTiles(event, [](NormalItem* tile, QMouseEvent* e) { tile->mouseMoveEvent(e); });
}

void MultiviewRenderer::resizeEvent(QResizeEvent*)
{
    QMutexLocker lock(&m_mutex);
    // Reaches the tiles even with enableMouse off, as does leaveEvent(); the switch governs only
    // press, release, double click and move.
    for (NormalItem* tile : qAsConst(m_items))
        tile->resizeEvent();
}

void MultiviewRenderer::leaveEvent(QEvent* event)
{
    QMutexLocker lock(&m_mutex);
    for (NormalItem* tile : qAsConst(m_items))
        tile->leaveEvent(event);
}

bool MultiviewRenderer::dragEnterEvent(QDragEnterEvent* event)
{
    // QDragEnterEvent derives from QDragMoveEvent, so entering is answered by the same search for
    // a tile that takes the drag.
    return dragMoveEvent(event);
}

bool MultiviewRenderer::dragMoveEvent(QDragMoveEvent* event)
{
    QMutexLocker lock(&m_mutex);
    // The tiles judge a copy at the canvas position. Its drop action is carried back to the real
    // event below, since Qt reads the answer from that one.
    QDragMoveEvent moved(event->pos() - m_offset, event->possibleActions(), event->mimeData(), event->mouseButtons(),
                         event->keyboardModifiers(), event->type());
    // The first tile that takes the drag ends the search; if none does, event is left untouched
    // and the caller ignores it.
    for (NormalItem* tile : qAsConst(m_items))
        if (tile->dragMoveEvent(&moved)) {
            event->setDropAction(moved.dropAction());
            event->accept();
            return true;
        }
    return false;
}

bool MultiviewRenderer::dropEvent(QDropEvent* event)
{
    QMutexLocker lock(&m_mutex);
    QDropEvent moved(QPointF(event->pos() - m_offset), event->possibleActions(), event->mimeData(), event->mouseButtons(),
                     event->keyboardModifiers(), event->type());
    // As with the move, one tile at most gets the drop, and its action is copied to the real
    // event.
    for (NormalItem* tile : qAsConst(m_items))
        if (tile->dropEvent(&moved)) {
            event->setDropAction(moved.dropAction());
            event->accept();
            return true;
        }
    return false;
}

void MultiviewRenderer::updateMeters()
{
    QMutexLocker lock(&m_mutex);
    for (NormalItem* tile : qAsConst(m_items))
        tile->updateMeter();
    ProgramWindow* window = ProgramWindow::instance();
    // Fetched here on the user-interface thread and kept under the mutex, so render() needn't ask
    // the window from the display thread. Without a program window it is 0.
    m_safeArea = window ? window->safeAreaShown() : 0;
}
