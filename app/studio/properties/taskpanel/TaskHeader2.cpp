#include "app/studio/properties/taskpanel/TaskHeader2.h"

#include "app/studio/properties/taskpanel/ActionLabel.h"
#include "app/studio/properties/taskpanel/ActionPanelScheme.h"
#include "app/studio/properties/taskpanel/KeyFocus.h"

#include <QVariant>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {
constexpr int FadeInterval = 100; // ms between hover fade steps
constexpr double FadeLow = 0.1;
constexpr double FadeHigh = 0.3;
constexpr double FadeStep = 0.05;
} // namespace

TaskHeader2::TaskHeader2(const QIcon& icon, const QString& title, bool expandable, QWidget* parent)
    : QFrame(parent), m_expandable(expandable)
{
    m_scheme = ActionPanelScheme::defaultScheme();
    setProperty("class", QStringLiteral("header"));
    m_label = new ActionLabel(this);
    m_label->setProperty("class", QStringLiteral("header"));
    m_label->setIcon(icon);
    m_label->setText(title);
    m_label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_label->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_label, &ActionLabel::clicked, this, &TaskHeader2::fold);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setFixedHeight(m_scheme->headerHeight);
}

void TaskHeader2::setScheme(ActionPanelScheme* scheme)
{
    if (!scheme)
        return;
    m_scheme = scheme;
    setFixedHeight(m_scheme->headerHeight);
    update();
}

void TaskHeader2::fold()
{
    if (!m_expandable)
        return;
    emit activated();
    m_expanded = !m_expanded;
    m_label->setIcon(QIcon(m_expanded ? QStringLiteral("://resources/appicons/collapsible-down.png")
                                      : QStringLiteral("://resources/appicons/collapsible-right.png")));
}

bool TaskHeader2::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_buttonOver = true;
        return true;
    case QEvent::Leave:
        m_buttonOver = false;
        return true;
    case QEvent::MouseButtonPress:
        if (m_expandable)
            fold();
        return true;
    default:
        return QFrame::eventFilter(watched, event);
    }
}

void TaskHeader2::animate()
{
    if (!m_scheme->headerHoverFade)
        return;
    if (!isEnabled()) {
        m_opacity = FadeLow;
        update();
        return;
    }
    if (m_over) {
        if (m_opacity >= FadeHigh) {
            m_opacity = FadeHigh;
            return;
        }
        m_opacity += FadeStep;
    } else {
        if (m_opacity <= FadeLow) {
            m_opacity = FadeLow;
            return;
        }
        m_opacity = qMax(FadeLow, m_opacity - FadeStep);
    }
    QTimer::singleShot(FadeInterval, this, &TaskHeader2::animate);
    update();
}

void TaskHeader2::paintEvent(QPaintEvent* event)
{
    if (m_scheme->headerHoverFade && m_opacity > FadeLow) {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.fillRect(rect(), palette().highlight());
    }
    QFrame::paintEvent(event);
}

void TaskHeader2::enterEvent(QEvent* event)
{
    m_over = true;
    if (m_scheme->headerHoverFade && isEnabled())
        QTimer::singleShot(FadeInterval, this, &TaskHeader2::animate);
    update();
    QFrame::enterEvent(event);
}

void TaskHeader2::leaveEvent(QEvent* event)
{
    m_over = false;
    if (m_scheme->headerHoverFade && isEnabled())
        QTimer::singleShot(FadeInterval, this, &TaskHeader2::animate);
    update();
    QFrame::leaveEvent(event);
}

// A release on the header outside its title also folds the group (the arrow stays as it is).
void TaskHeader2::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit activated();
    QFrame::mouseReleaseEvent(event);
}

void TaskHeader2::keyPressEvent(QKeyEvent* event)
{
    if (!taskpanel::moveFocusByArrow(this, event))
        QFrame::keyPressEvent(event);
}

void TaskHeader2::keyReleaseEvent(QKeyEvent* event)
{
    if (!taskpanel::moveFocusByArrow(this, event))
        QFrame::keyReleaseEvent(event);
}
