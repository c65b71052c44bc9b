#include "app/media/GfxListWidget.h"

#include "app/media/MediaSlider.h"

#include <QListWidget>

GfxListWidget::GfxListWidget(QWidget* parent) : QWidget(parent), m_list(new QListWidget(this)), m_slider(new MediaSlider(this))
{
    m_list->hide();
}

GfxListWidget::~GfxListWidget() = default;

void GfxListWidget::initModelBinding(int layout, int index)
{
    m_layout = layout;
    m_index = index;
}

int GfxListWidget::itemCount() const
{
    return m_list->count();
}

void GfxListWidget::loadItems() {}

void GfxListWidget::clearItems()
{
    m_list->clear();
}

void GfxListWidget::currentRowChange(int row)
{
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
}
void GfxListWidget::gfxKinetSave(QString) {}
