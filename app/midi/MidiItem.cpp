#include "app/midi/MidiItem.h"

#include "libwidgets/widgets/capture/MidiSequenceEdit.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

MidiItem::MidiItem(QWidget* parent)
    : QWidget(parent), m_nameLabel(new QLabel(this)), m_keySequence(new MidiSequenceEdit(this)),
      m_clear(new QToolButton(this))
{
    setObjectName(QStringLiteral("MidiItem"));
    resize(301, 24);
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 0, 24, 0);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_keySequence->setObjectName(QStringLiteral("keySequence"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    m_keySequence->setSizePolicy(policy);
    m_keySequence->setMinimumHeight(24);
    m_clear->setObjectName(QStringLiteral("clear"));
    m_clear->setIcon(QIcon(QStringLiteral(":/resources/appicons/deleffect.png")));
    m_clear->setAutoRaise(true);
    row->addWidget(m_nameLabel);
    row->addWidget(m_keySequence);
    row->addWidget(m_clear);
}
