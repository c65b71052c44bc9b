#include "app/switcher/TransitionListWidget.h"

TransitionListWidget::TransitionListWidget(QWidget* parent) : QWidget(parent) {}
TransitionListWidget::~TransitionListWidget() = default;

int TransitionListWidget::itemCount() const
{
    return 0;
}

void TransitionListWidget::loadItems() {}

void TransitionListWidget::clearItems() {}

void TransitionListWidget::seCurrentItem(TransitionWidget* widget, bool flag)
{
    m_panel = widget;
    m_flag = flag;
}
