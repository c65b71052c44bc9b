#include "app/media/MediaListWidget.h"

#include "app/media/MediaSlider.h"

#include <QListWidget>

MediaListWidget::MediaListWidget(QWidget* parent) : QWidget(parent), m_list(new QListWidget(this)), m_slider(new MediaSlider(this))
{
    m_list->hide();
}

MediaListWidget::~MediaListWidget() = default;

void MediaListWidget::initModelBinding(int layout, int index)
{
    m_layout = layout;
    m_index = index;
}

int MediaListWidget::itemCount() const
{
    return m_list->count();
}

void MediaListWidget::loadItems() {}

void MediaListWidget::clearItems()
{
    m_list->clear();
}

void MediaListWidget::currentRowChange(int row)
{
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
}
