#include "app/switcher/VideoMixerWidget.h"

#include "app/control/Model.h"
#include "app/switcher/SwitcherMixerWidget.h"

#include <QVBoxLayout>

#include <QtGlobal>

VideoMixerWidget::VideoMixerWidget(QWidget* parent) : QWidget(parent), m_switcherMixer(new SwitcherMixerWidget(this))
{
    m_switcherMixer->setObjectName(QStringLiteral("switcherMixer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_switcherMixer);
    column->addStretch();
}

bool VideoMixerWidget::isEnabled(int commandType, int layoutType, int index) const
{
    switch (commandType) {
    case CommandType::SwitcherBkgd:
    case CommandType::SwitcherFtb:
    case CommandType::SwitcherTake:
    case CommandType::SwitcherAuto:
        return m_switcherStrip;
    case CommandType::DskSelectPreview:
    case CommandType::DskTake:
    case CommandType::DskAuto:
        if (layoutType == LayoutType::Switcher)
            return m_keyerArea;
        if (layoutType == LayoutType::Dsk)
            return m_keyerStrips[size_t(qBound(0, index, KeyerStrips - 1))];
        return false;
    default:
        return false;
    }
}

void VideoMixerWidget::setEnabled(int layoutType, int index, bool enabled)
{
    if (layoutType == LayoutType::Switcher)
        m_switcherStrip = enabled;
    else if (layoutType == LayoutType::Dsk && index == 0)
        m_keyerArea = enabled;
    else if (layoutType == LayoutType::Dsk)
        m_keyerStrips[size_t(qBound(0, index - 1, KeyerStrips - 1))] = enabled;
}

void VideoMixerWidget::setEnabledAll(bool enabled)
{
    m_switcherStrip = enabled;
    m_keyerArea = enabled;
    m_keyerStrips.fill(enabled);
}
