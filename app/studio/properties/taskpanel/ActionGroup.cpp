#include "app/studio/properties/taskpanel/ActionGroup.h"

#include "app/studio/properties/taskpanel/ActionLabel.h"
#include "app/studio/properties/taskpanel/ActionPanelScheme.h"
#include "app/studio/properties/taskpanel/TaskGroup.h"
#include "app/studio/properties/taskpanel/TaskHeader2.h"

#include <QTimer>
#include <QVBoxLayout>

ActionGroup::ActionGroup(QWidget* parent) : QWidget(parent)
{
    m_header = new TaskHeader2(QIcon(), QString(), false, this);
    m_header->setVisible(false);
    init(false);
}

ActionGroup::ActionGroup(const QString& title, bool expandable, QWidget* parent) : QWidget(parent)
{
    m_header = new TaskHeader2(QIcon(), title, expandable, this);
    init(true);
}

ActionGroup::ActionGroup(const QIcon& icon, const QString& title, bool expandable, QWidget* parent)
    : QWidget(parent)
{
    m_header = new TaskHeader2(icon, title, expandable, this);
    init(true);
}

void ActionGroup::init(bool hasHeader)
{
    m_steps = 0;
    m_scheme = ActionPanelScheme::defaultScheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    m_content = new TaskGroup(this, hasHeader);
    layout->addWidget(m_content);
    m_placeholder = new QWidget(this);
    layout->addWidget(m_placeholder);
    m_placeholder->hide();
    connect(m_header, &TaskHeader2::activated, this, &ActionGroup::showHide);
}

void ActionGroup::setScheme(ActionPanelScheme* scheme)
{
    m_scheme = scheme;
    m_header->setScheme(scheme);
    m_content->setScheme(scheme);
    update();
}

QLayout* ActionGroup::groupLayout()
{
    return m_content->layout();
}

ActionLabel* ActionGroup::addAction(QAction* action, bool addToLayout, bool addStretch)
{
    if (!action)
        return nullptr;
    auto* label = new ActionLabel(action, this);
    m_content->addActionLabel(label, addToLayout, addStretch);
    return label;
}

ActionLabel* ActionGroup::addActionLabel(ActionLabel* label, bool addToLayout, bool addStretch)
{
    if (!label)
        return nullptr;
    m_content->addActionLabel(label, addToLayout, addStretch);
    return label;
}

bool ActionGroup::addWidget(QWidget* widget, bool addToLayout, bool addStretch)
{
    return m_content->addWidget(widget, addToLayout, addStretch);
}

void ActionGroup::showHide()
{
    if (m_steps != 0 || !m_header->expandable())
        return;
    const int steps = qMax(1, m_scheme->foldSteps);
    if (m_content->isVisible()) {
        m_snapshot = m_content->transparentRender();
        m_fullHeight = m_tempHeight = m_content->height();
        m_stepHeight = m_fullHeight / steps;
        m_steps = steps;
        m_direction = -1;
        m_content->hide();
        m_placeholder->setFixedSize(m_content->size());
        m_placeholder->show();
        QTimer::singleShot(m_scheme->foldStepDelay, this, &ActionGroup::processHide);
    } else {
        m_steps = steps;
        m_tempHeight = 0;
        m_direction = 1;
        m_placeholder->show();
        QTimer::singleShot(m_scheme->foldStepDelay, this, &ActionGroup::processShow);
    }
}

void ActionGroup::processHide()
{
    if (--m_steps > 0) {
        setUpdatesEnabled(false);
        m_tempHeight -= m_stepHeight;
        m_placeholder->setFixedHeight(int(m_tempHeight));
        setFixedHeight(m_placeholder->height() + m_scheme->headerHeight);
        QTimer::singleShot(m_scheme->foldStepDelay, this, &ActionGroup::processHide);
        setUpdatesEnabled(true);
        return;
    }
    m_steps = 0;
    m_placeholder->setFixedHeight(0);
    m_placeholder->hide();
    setFixedHeight(m_scheme->headerHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ActionGroup::processShow()
{
    if (--m_steps > 0) {
        setUpdatesEnabled(false);
        m_tempHeight += m_stepHeight;
        m_placeholder->setFixedHeight(int(m_tempHeight));
        setFixedHeight(m_placeholder->height() + m_scheme->headerHeight);
        QTimer::singleShot(m_scheme->foldStepDelay, this, &ActionGroup::processShow);
        setUpdatesEnabled(true);
        return;
    }
    m_steps = 0;
    m_placeholder->hide();
    m_snapshot = QPixmap();
    m_content->show();
    setFixedHeight(m_scheme->headerHeight + int(m_fullHeight));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMaximumHeight(9999);
    setMinimumHeight(0);
}

void ActionGroup::setExpandable(bool expandable)
{
    m_header->setExpandable(expandable);
}

void ActionGroup::setHeader(bool enable)
{
    m_header->setVisible(enable);
}

void ActionGroup::setHeaderText(const QString& text)
{
    m_header->titleLabel()->setText(text);
}

bool ActionGroup::isExpandable() const
{
    return m_header->expandable();
}

bool ActionGroup::hasHeader() const
{
    return m_header->isVisibleTo(const_cast<ActionGroup*>(this));
}

QString ActionGroup::headerText() const
{
    return m_header->titleLabel()->text();
}
