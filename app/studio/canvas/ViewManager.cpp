#include "app/studio/canvas/ViewManager.h"

#include "app/studio/canvas/GraphicsView.h"
#include "libkinetstudio/canvas/view/GuidesData.h"

ViewManager::ViewManager() = default;
ViewManager::~ViewManager() = default;

void ViewManager::initialize(GraphicsView* view)
{
    m_view = view;
}

void ViewManager::gridSize(qreal* x, qreal* y) const
{
    *x = *y = 80;
}

void ViewManager::updateCanvas(const QRectF&)
{
    if (m_view)
        m_view->update();
}

void ViewManager::setCursor(const QCursor& cursor)
{
    if (m_view)
        m_view->viewport()->setCursor(cursor);
}

void ViewManager::changedGuides()
{
    updateCanvas(QRectF());
}

void ViewManager::updateSafeGuides()
{
    updateCanvas(QRectF());
}

void ViewManager::showSafeArea(bool on)
{
    m_safeArea = on;
    updateCanvas(QRectF());
}

void ViewManager::showRulers(bool on)
{
    m_rulers = on;
}

void ViewManager::showGuides(bool on)
{
    m_showGuides = on;
    updateCanvas(QRectF());
}

void ViewManager::dynamicGuides(bool on)
{
    m_dynamicGuides = on;
}

void ViewManager::showGrid(bool on)
{
    m_grid = on;
    updateCanvas(QRectF());
}

void ViewManager::snap(bool on)
{
    m_snap = on;
}

void ViewManager::lockGuides(bool on)
{
    m_lockGuides = on;
}

void ViewManager::clearGuides()
{
    if (KStudio::GuidesData* guides = guidesData())
        guides->clear();
    updateCanvas(QRectF());
}
