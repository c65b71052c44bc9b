/*
 * Fills a device list and a channel list, and turns each pick into a change of the slot's source
 * and of its saved entry. User picks arrive in audioDeviceChange or channelsChange, which put
 * together one AudioDevice and hand it to apply. setLayoutType goes the other way and shows what
 * the slot is already running, with the signals of both lists blocked so that showing a source
 * does not reopen it. The slot is looked up through group() on each use, so the page works on
 * whatever the slot holds at that moment.
 */
#include "app/config/pages/AudioCaptureConfig.h"

#include "app/config/pages/PageRows.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/Media.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>

namespace {

// Serves the Ui struct, which is no QObject and has no tr of its own. Inside AudioCaptureConfig
// the name tr means the class's own static method; the context string here is the class name, so
// both look in the same translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("AudioCaptureConfig", text);
}

} // namespace

void Ui_AudioCaptureConfig::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("AudioCaptureConfig"));
    page->resize(400, 236);
    gridLayout = new QGridLayout(page);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    audioListLabel = pagerows::rowLabel(page, "audioListLabel");
    gridLayout->addWidget(audioListLabel, 0, 0);
    audioList = new ComboBox(page);
    audioList->setObjectName(QStringLiteral("audioList"));
    gridLayout->addWidget(audioList, 0, 1);
    channelsLabel = pagerows::rowLabel(page, "channelsLabel");
    gridLayout->addWidget(channelsLabel, 2, 0);
    channels = new ComboBox(page);
    channels->setObjectName(QStringLiteral("channels"));
    gridLayout->addWidget(channels, 2, 1);
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    retranslateUi(page);
}

void Ui_AudioCaptureConfig::retranslateUi(QWidget*)
{
    audioListLabel->setText(tr("Audio Device:"));
    channelsLabel->setText(tr("Audio Channels:"));
}

AudioCaptureConfig::AudioCaptureConfig(QWidget* parent) : QWidget(parent), ui(new Ui_AudioCaptureConfig)
{
    ui->setupUi(this);
    initializeDevice();
}

AudioCaptureConfig::~AudioCaptureConfig()
{
    delete ui;
}

void AudioCaptureConfig::initializeDevice()
{
    ui->channels->hide();
    ui->channelsLabel->hide();
    // "None" has to stay at index 0 and carries no device. Other methods rely on it: an index of 0
    // or less means no device, and the search in setLayoutType starts at 1.
    ui->audioList->addItem(tr("None"));
    ProjectManager* project = ProjectManager::instance();
    if (DeviceManager* devices = project ? project->deviceManager() : nullptr)
        for (const MediaModel::AudioDevice& device : devices->audioInputDevices())
            ui->audioList->addItem(device.name, QVariant::fromValue(device));
    // Connected only after the list is filled, because adding the first item moves the current
    // index from -1 to 0 and would otherwise count as the user picking "None".
    connect(ui->audioList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AudioCaptureConfig::audioDeviceChange);
    connect(ui->channels, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AudioCaptureConfig::channelsChange);
}

MediaGroup* AudioCaptureConfig::group() const
{
    MediaManager* inputs = MediaManager::instance();
    return inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
}

void AudioCaptureConfig::showChannels(const MediaModel::AudioDevice& device)
{
    const bool multichannel = device.api == kMultichannelApi;
    ui->channels->setVisible(multichannel);
    ui->channelsLabel->setVisible(multichannel);
    if (!multichannel)
        return;
    // Clearing and refilling moves the current index, which would call channelsChange and apply a
    // channel nobody picked. When the caller has blocked the list already, this blocker restores
    // the blocked state on leaving, not the open one.
    const QSignalBlocker block(ui->channels);
    ui->channels->clear();
    // Each entry stores its position in device.formats as its data, and channelsChange reads that
    // back as the format: picking the third entry gives format 2.
    for (int i = 0; i < device.formats.size(); ++i)
        ui->channels->addItem(device.formats.at(i).name, i);
}

void AudioCaptureConfig::setLayoutType(int layoutType, int layoutIndex)
{
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    const QSignalBlocker blockDevices(ui->audioList);
    const QSignalBlocker blockChannels(ui->channels);
    MediaGroup* slot = group();
    Media* source = slot ? slot->media() : nullptr;
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    if (!running) {
        ui->audioList->setCurrentIndex(0);
        ui->channels->clear();
        ui->channels->hide();
        ui->channelsLabel->hide();
        return;
    }
    const MediaModel::AudioDevice* now = running->audioDevice();
    for (int i = 1; i < ui->audioList->count(); ++i) {
        const auto device = ui->audioList->itemData(i).value<MediaModel::AudioDevice>();
        // Name and interface must both match, since a device can be listed under the same name by
        // more than one interface.
        if (device.name != now->name || device.api != now->api)
            continue;
        ui->audioList->setCurrentIndex(i);
        showChannels(device);
        if (device.api == kMultichannelApi)
            pagerows::selectChannelEntry(ui->channels, now->format, now->id);
        return;
    }
}

void AudioCaptureConfig::apply(const MediaModel::AudioDevice& device)
{
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* slot = group();
    if (!inputs || !slot)
        return;
    Media* source = slot->media();
    // A source is already running, so it is kept and only its audio input changes; its current
    // video device is passed along as it is.
    if (MediaPreset* running = source ? source->mediaPreset() : nullptr) {
        slot->formatChange(*running->videoDevice(), device);
        slot->saveCameraSetting(running);
        return;
    }
    KinetEngine* engine = KinetEngine::instance();
    // The slot has no running source, so a preset is built from the project's settings, or from
    // default ones when there is no engine. It is a local object, so the pointers passed below are
    // valid only until this function returns.
    MediaPreset preset(engine ? *engine->projectPreset() : ProjectPreset());
    preset.mediaInfo()->kind = EnumType::MediaAudioInput;
    preset.mediaInfo()->live = true;
    *preset.audioDevice() = device;
    SourcePath::set(preset, device.name);
    inputs->setMedia(m_layoutType, m_layoutIndex, &preset);
    slot->saveCameraSetting(&preset);
}

void AudioCaptureConfig::audioDeviceChange(int)
{
    const MediaModel::AudioDevice device = pagerows::currentAudioDevice(ui->audioList);
    showChannels(device);
    // Covers both "None" at 0 and an empty selection at -1. The null passed to setMedia and to
    // saveCameraSetting stands for an empty slot.
    if (ui->audioList->currentIndex() <= 0) {
        MediaManager* inputs = MediaManager::instance();
        MediaGroup* slot = group();
        if (!inputs || !slot)
            return;
        if (AudioMonitor* monitor = slot->audioMonitor())
            monitor->reset();
        {
            const QSignalBlocker block(ui->channels);
            ui->channels->clear();
        }
        inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
        slot->saveCameraSetting(nullptr);
        return;
    }
    apply(device);
}

void AudioCaptureConfig::channelsChange(int)
{
    // Index 0 of the channel list is a real channel, so only a negative index is turned away here,
    // whereas in the device list 0 is "None".
    if (ui->audioList->currentIndex() <= 0 || ui->channels->currentIndex() < 0)
        return;
    MediaModel::AudioDevice device = pagerows::currentAudioDevice(ui->audioList);
    // The device comes fresh from the list item, and the chosen entry replaces its id with the
    // entry's text and its format with the entry's number.
    device.id = ui->channels->currentText();
    device.format = ui->channels->currentData().toInt();
    apply(device);
}
