#include "app/studio/properties/taskpanel/TaskGroup.h"

#include "app/studio/properties/taskpanel/ActionLabel.h"
#include "app/studio/properties/taskpanel/ActionPanelScheme.h"
#include "app/studio/properties/taskpanel/KeyFocus.h"

#include <QVariant>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

TaskGroup::TaskGroup(QWidget* parent, bool hasHeader) : Widget(parent), m_hasHeader(hasHeader)
{
    m_scheme = ActionPanelScheme::defaultScheme();
    setProperty("class", QStringLiteral("content"));
    setProperty("header", hasHeader ? QStringLiteral("true") : QStringLiteral("false"));
    setStyleSheet(m_scheme->styleSheet);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void TaskGroup::setScheme(ActionPanelScheme* scheme)
{
    if (!scheme)
        return;
    m_scheme = scheme;
    setStyleSheet(m_scheme->styleSheet);
    update();
}

bool TaskGroup::addActionLabel(ActionLabel* label, bool addToLayout, bool addStretch)
{
    if (!label)
        return false;
    label->setStyleSheet(QString());
    return addWidget(label, addToLayout, addStretch);
}

bool TaskGroup::addWidget(QWidget* widget, bool addToLayout, bool addStretch)
{
    if (!widget)
        return false;
    if (!addToLayout)
        return true;
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (addStretch) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(widget);
        row->addStretch();
        column->addLayout(row);
    } else {
        column->addWidget(widget);
    }
    return true;
}

QPixmap TaskGroup::transparentRender()
{
    QPixmap pixmap(size());
    pixmap.fill(Qt::transparent);
    render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap;
}

void TaskGroup::keyPressEvent(QKeyEvent* event)
{
    if (!taskpanel::moveFocusByArrow(this, event))
        Widget::keyPressEvent(event);
}

void TaskGroup::keyReleaseEvent(QKeyEvent* event)
{
    if (!taskpanel::moveFocusByArrow(this, event))
        Widget::keyReleaseEvent(event);
}
