/*
 * Composes the program picture into a frame buffer of its own, which frameBuffer() hands out. The
 * geometry takes one path: initialize() and canvasChange() derive the picture size from the
 * canvas, resizeEvent() sets the area, and layout() fits the one into the other and gives the
 * program tile its rectangle. Drawing, the double-click test and programRect() then read that
 * rectangle. One mutex guards the tiles and the geometry, since render() and the event handlers
 * run on different threads. Until initialize() has made the tiles m_program is null, and the
 * handlers do nothing or return false.
 */
#include "app/render/SingleRenderer.h"

#include "app/control/Model.h"
#include "app/render/BaseRenderView.h"
#include "app/render/Checkerboard.h"
#include "app/render/MixSource.h"
#include "app/render/NormalItem.h"
#include "app/render/TileDrawSizes.h"
#include "app/render/ViewPicture.h"
#include "libcommon/gl/BgraStorage.h"
#include "libcommon/gl/GLWrappers.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libwidgets/style/DarkUX.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>

SingleRenderer::SingleRenderer(BaseRenderView* view) : BaseRenderer(view) {}

SingleRenderer::~SingleRenderer()
{
    // The program tile is in m_items too and is deleted with the rest; m_program is only a second
    // pointer to it.
    qDeleteAll(m_items);
    m_items.clear();
    m_program = nullptr;
    delete m_frameBuffer;
}

void SingleRenderer::initialize(const QSize& canvas)
{
    QMutexLocker lock(&m_mutex);
    m_canvas = canvas;
    DarkUX* dark = DarkUX::instance();
    const QColor window = dark ? dark->palette().color(QPalette::Current, QPalette::Window) : QColor(53, 53, 53);
    // Ten steps darker than the window colour, held at 0 so that a very dark palette still gives a
    // valid colour. The fallback's 53 becomes 43.
    m_background = QColor(std::max(0, window.red() - 10), std::max(0, window.green() - 10),
                          std::max(0, window.blue() - 10), 255);
    m_pictureSize = QSize(m_columns * canvas.width(), m_rows * canvas.height());
    auto* program = new NormalItem(0, 0, QRect());
    program->setLayoutType(LayoutType::Program, 0);
    // The program tile has to be appended first: m_program is taken from the front of the list
    // below.
    m_items.append(program);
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
    m_program = m_items.first();
}

void SingleRenderer::canvasChange(const QSize& canvas)
{
    QMutexLocker lock(&m_mutex);
    m_canvas = canvas;
    m_pictureSize = QSize(m_columns * canvas.width(), m_rows * canvas.height());
    // The picture's aspect changed: lay out again, also for an unchanged view.
    m_laidOut = QRect();
    layout(m_area);
}

// Fits the picture size into area at its own aspect, centred, and gives the program tile the
// result. The caller holds m_mutex. A 1920x1080 canvas in an 800x600 area becomes 800x450 and
// starts at y = 75.
QRect SingleRenderer::layout(const QRect& area)
{
    // render() comes here for every picture, so an unchanged area returns the kept result. Only
    // the area is compared: whoever changes m_pictureSize has to clear m_laidOut as well, or the
    // old shape stays.
    if (area == m_laidOut && !m_laidOut.isNull())
        return m_union;
    m_laidOut = area;
    const QSize size = m_pictureSize.scaled(area.size(), Qt::KeepAspectRatio);
    m_fitted = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area);
    const int tileW = m_fitted.width() / m_columns, tileH = m_fitted.height() / m_rows;
    QRect bounding;
    if (m_program) {
        const QRect rect(m_fitted.left() - m_columns / 2, m_fitted.top(), tileW, tileH);
        m_program->setPreviewRect(rect);
        bounding = rect;
    }
    m_union = bounding;
    return m_union;
}

void SingleRenderer::render(double ratio, bool flip)
{
    // For a view without area begin() has already ended the scene, so the return below must not
    // end it again. Past that point the endScene() at the bottom is the matching one.
    const std::optional<QSize> size = ViewPicture::begin(m_view, ratio);
    if (!size)
        return;
    QMutexLocker lock(&m_mutex);
    // May delete the frame buffer and make another, so it has to come before a painter is opened
    // on it.
    ViewPicture::fit(m_frameBuffer, *size);
    QPainter painter(m_frameBuffer);
    ViewPicture::scale(painter, *m_frameBuffer, ratio, flip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(QRect(0, 0, m_view->width(), m_view->height()), m_background);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The black goes down before the program, so whatever the program leaves uncovered in its tile
    // shows black and not the background colour.
    painter.drawRect(layout(m_area));
    if (m_program) {
        const QRect& rect = m_program->previewRect();
        MixSource::draw(painter, MixSource::Mix::Program, m_program, rect, [&] {
            if (Checkerboard::preference() == Checkerboard::CheckerboardBackground)
                Checkerboard::draw(painter, m_checker, rect);
        });
        m_program->drawVolumeMeter(&painter);
        m_program->drawText(&painter, true, 1.0, BaseItem::TopLeft);
        // One tile, index 0. The rectangle is in view units and inDevice() reads the painter's
        // scale, so the size is noted while the painter is still active: 800x450 at a ratio of 2
        // is noted as 1600x900.
        m_tileSizes.setTiles(1);
        m_tileSizes.note(0, TileDrawSizes::inDevice(painter, rect.size()));
    }
    painter.setPen(QColor(10, 10, 10));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(m_area.left() + 1, m_area.top() - 1), m_area.bottomRight()));
    if (m_view->isInfoShown())
        m_view->renderInfo().render(painter);
    // Ended by hand and not left to the destructor, so that the drawing on the frame buffer is
    // finished before the scene ends.
    painter.end();
    m_tileSizes.publish(m_view);
    m_view->endScene();
}

// Tells whether the slot exists, not whether it has a picture. Before initialize() the list is
// empty and the answer is false.
bool SingleRenderer::containInputs(int layoutType, int layoutIndex)
{
    QMutexLocker lock(&m_mutex);
    return std::any_of(m_items.cbegin(), m_items.cend(), [&](NormalItem* tile) {
        return tile->layoutType() == layoutType && tile->layoutIndex() == layoutIndex;
    });
}

QRect SingleRenderer::programRect() const
{
    QMutexLocker lock(&m_mutex);
    return m_program ? m_program->previewRect() : QRect();
}

void SingleRenderer::mouseDoubleClickEvent(QMouseEvent* event)
{
    bool back = false;
    {
        QMutexLocker lock(&m_mutex);
        // The tile's rectangle and localPos() are both in view units, so no pixel ratio enters
        // here. A double click beside the picture does nothing.
        back = m_program && event->button() == Qt::LeftButton
            && m_program->previewRect().contains(QPoint(qRound(event->localPos().x()), qRound(event->localPos().y())));
    }
    // Outside the lock: the view switches renderers under its own mutex, which a picture holds.
    if (back)
        m_view->renderModeChange(0);
}

void SingleRenderer::resizeEvent(QResizeEvent* event)
{
    QMutexLocker lock(&m_mutex);
    if (m_program)
        m_program->resizeEvent();
    // QRect's second corner is inclusive, hence the - 1: an 800x600 view gives the corners (0, 0)
    // and (799, 599).
    m_area = QRect(QPoint(0, 0), QPoint(event->size().width() - 1, event->size().height() - 1));
    // Laid out at once and not at the next picture, so that a double click is tested against the
    // new size straight away.
    layout(m_area);
}

void SingleRenderer::leaveEvent(QEvent* event)
{
    QMutexLocker lock(&m_mutex);
    if (m_program)
        m_program->leaveEvent(event);
}

// The position is not tested here: the program tile is asked wherever in the view the drag is, and
// its answer is passed on. The move and the drop work the same way.
bool SingleRenderer::dragEnterEvent(QDragEnterEvent* event)
{
    QMutexLocker lock(&m_mutex);
    return m_program && m_program->dragEnterEvent(event);
}

bool SingleRenderer::dragMoveEvent(QDragMoveEvent* event)
{
    QMutexLocker lock(&m_mutex);
    return m_program && m_program->dragMoveEvent(event);
}

bool SingleRenderer::dropEvent(QDropEvent* event)
{
    QMutexLocker lock(&m_mutex);
    return m_program && m_program->dropEvent(event);
}

void SingleRenderer::updateMeters()
{
    // render() draws the meter under this mutex, so the levels do not change halfway through a
    // picture.
    QMutexLocker lock(&m_mutex);
    if (m_program)
        m_program->updateMeter();
}

// Null until a render() has composed a picture. A render() at another size deletes the buffer, so
// the pointer must not be kept across one.
QGLFramebufferObject* SingleRenderer::frameBuffer() { return m_frameBuffer; }
