/*
 * Assigns the delay monitor as the live media of the slot given by setLayoutType(), which has to
 * be called before open().
 */
#include "app/config/delay/OutputDelayConfig.h"

#include "app/config/ConfigDialog.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "libcommon/constants/SharedConstants.h"

#include <QGridLayout>
#include <QSpacerItem>

OutputDelayConfig::OutputDelayConfig(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OutputDelayConfig"));
    resize(400, 300);
    auto* grid = new QGridLayout(this);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0);
}

OutputDelayConfig::~OutputDelayConfig() = default;

void OutputDelayConfig::setLayoutType(int layoutType, int layoutIndex)
{
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
}

void OutputDelayConfig::open()
{
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* group = inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
    // Without a manager or a matching slot nothing is changed or saved.
    if (!group)
        return;
    MediaPreset preset;
    preset.mediaInfo()->kind = EnumType::MediaDelayMonitor;
    preset.mediaInfo()->live = true;
    // The slot is emptied before the new preset is set, so the old media is let go first.
    inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
    inputs->setMedia(m_layoutType, m_layoutIndex, &preset);
    group->saveCameraSetting(&preset);
    // The page keeps no pointer to its dialog and climbs the parents to find it. Outside such a
    // dialog the slot is still changed and saved, just not shown again.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<ConfigDialog*>(w)) {
            dialog->setLayoutType(m_layoutType, m_layoutIndex, 0);
            break;
        }
}
