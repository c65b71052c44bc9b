/*
 * Passes the drawn source size between threads as one atomic number, so width and height are
 * always from the same call.
 */
#include "app/render/BaseRenderView.h"

BaseRenderView::BaseRenderView(QWidget* parent) : QGLWidget(parent) {}
BaseRenderView::~BaseRenderView() = default;

void BaseRenderView::setSourceDrawSize(const QSize& size)
{
    // Going through quint32 keeps a negative height from spilling sign bits into the width.
    m_sourceDrawSize.store((quint64(quint32(size.width())) << 32) | quint32(size.height()), std::memory_order_relaxed);
}

QSize BaseRenderView::drawnSourceSize() const
{
    const quint64 packed = m_sourceDrawSize.load(std::memory_order_relaxed);
    // An invalid QSize, -1 x -1, packs to the same all ones and reads back as none.
    if (packed == ~quint64(0))
        return QSize();
    return QSize(int(quint32(packed >> 32)), int(quint32(packed)));
}
