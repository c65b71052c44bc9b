#include "app/switcher/SwitcherMixerWidget.h"

#include <QHBoxLayout>
#include <QPushButton>

SwitcherMixerWidget::SwitcherMixerWidget(QWidget* parent)
    : QWidget(parent), m_bkgdTake(new QPushButton(QStringLiteral("BKGD"), this)),
      m_take(new QPushButton(QStringLiteral("TAKE"), this))
{
    m_bkgdTake->setObjectName(QStringLiteral("bkgdTakeBtn"));
    m_take->setObjectName(QStringLiteral("takeBtn"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_bkgdTake);
    row->addWidget(m_take);
}
