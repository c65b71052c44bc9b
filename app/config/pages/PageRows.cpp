/*
 * Builds the grid labels and reads sound inputs back out of combo box entries, so that a page can
 * compare, show and reselect them.
 */
#include "app/config/pages/PageRows.h"

#include "libwidgets/widgets/lists/ComboBox.h"

#include <QLabel>
#include <QVariant>

namespace pagerows {

QLabel* rowLabel(QWidget* page, const char* name)
{
    auto* label = new QLabel(page);
    label->setObjectName(QLatin1String(name));
    label->setMinimumWidth(100);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

MediaModel::AudioDevice audioDeviceOf(const QVariant& data)
{
    return data.canConvert<MediaModel::AudioDevice>() ? data.value<MediaModel::AudioDevice>() : MediaModel::AudioDevice();
}

MediaModel::AudioDevice currentAudioDevice(const ComboBox* list)
{
    return audioDeviceOf(list->currentData());
}

void selectChannelEntry(ComboBox* channels, int format, const QString& id)
{
    // Name and format must both match, and the first such entry wins. Without a match the current
    // entry stays as it was.
    for (int c = 0; c < channels->count(); ++c)
        if (channels->itemData(c).toInt() == format && channels->itemText(c) == id) {
            channels->setCurrentIndex(c);
            return;
        }
}

} // namespace pagerows
