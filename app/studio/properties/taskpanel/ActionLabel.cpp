#include "app/studio/properties/taskpanel/ActionLabel.h"

#include <QVariant>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyleOptionToolButton>

ActionLabel::ActionLabel(QWidget* parent) : QToolButton(parent)
{
    init();
}

ActionLabel::ActionLabel(QAction* action, QWidget* parent) : QToolButton(parent)
{
    init();
    setDefaultAction(action);
}

void ActionLabel::init()
{
    setProperty("class", QStringLiteral("action"));
    setCursor(Qt::PointingHandCursor);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::StrongFocus);
}

// The text (or "XXXX" without one) beside the icon, in the style's push-button margins.
QSize ActionLabel::sizeHint() const
{
    ensurePolished();
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QString label = text().isEmpty() ? QStringLiteral("XXXX") : text();
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, label);
    int width = textSize.width();
    int height = qMax(0, textSize.height());
    if (!icon().isNull()) {
        width += iconSize().width() + 4;
        height = qMax(height, iconSize().height());
    }
    if (menu())
        width += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    return style()
        ->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width + 8, height + 4), this)
        .expandedTo(QApplication::globalStrut());
}

QSize ActionLabel::minimumSizeHint() const
{
    return sizeHint();
}
