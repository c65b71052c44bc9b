#include "app/studio/properties/taskpanel/ActionPanel.h"

#include "app/studio/properties/taskpanel/ActionGroup.h"
#include "app/studio/properties/taskpanel/ActionPanelScheme.h"

#include <QVariant>
#include <QVBoxLayout>

ActionPanel::ActionPanel(QWidget* parent) : QFrame(parent)
{
    setProperty("class", QStringLiteral("panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    setSizePolicy(QSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred, QSizePolicy::DefaultType));
    setScheme(ActionPanelScheme::defaultScheme());
}

void ActionPanel::setScheme(ActionPanelScheme* scheme)
{
    if (!scheme)
        return;
    m_scheme = scheme;
    setStyleSheet(m_scheme->styleSheet);
    for (QObject* child : children())
        if (auto* group = qobject_cast<ActionGroup*>(child))
            group->setScheme(m_scheme);
    update();
}

void ActionPanel::addWidget(QWidget* widget)
{
    if (widget)
        layout()->addWidget(widget);
}

void ActionPanel::addStretch(int stretch)
{
    static_cast<QVBoxLayout*>(layout())->addStretch(stretch);
}

ActionGroup* ActionPanel::createGroup()
{
    auto* group = new ActionGroup(this);
    addWidget(group);
    return group;
}

ActionGroup* ActionPanel::createGroup(const QString& title, bool expandable)
{
    auto* group = new ActionGroup(title, expandable, this);
    addWidget(group);
    return group;
}

ActionGroup* ActionPanel::createGroup(const QIcon& icon, const QString& title, bool expandable)
{
    auto* group = new ActionGroup(icon, title, expandable, this);
    addWidget(group);
    return group;
}
