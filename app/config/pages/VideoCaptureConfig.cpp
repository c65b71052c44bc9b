/*
 * Runs the page that picks a capture device for one slot and keeps three things in step: the combo
 * boxes, the device presets held by the project's device manager, and the media running in the
 * slot. The device list stores pointers to those presets, so a choice made here edits the shared
 * preset directly, then goes to the slot and is saved as its camera setting. UiSetting rebuilds
 * the boxes below the device list from the selected preset and the running capture. Signals from
 * MediaManager carry changes the other way. The slot must be bound with setLayoutType first,
 * because every lookup of the group depends on it.
 */
#include "app/config/pages/VideoCaptureConfig.h"

#include "app/config/pages/PageRows.h"
#include "app/config/pages/AudioCaptureConfig.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libingest/aja/AjaManager.h"
#include "libingest/decklink/DecklinkManager.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/sources/Media.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>

namespace {

// Null when no project exists; callers then treat the device and audio input lists as empty.
DeviceManager* devices()
{
    ProjectManager* project = ProjectManager::instance();
    return project ? project->deviceManager() : nullptr;
}

// Compares name and index instead of pointers, because the preset running in a slot can be another
// object than the one in the list. The index separates two devices with the same name. A null on
// either side is never a match.
bool sameDevice(const MediaPreset* a, const MediaPreset* b)
{
    return a && b && a->videoDevice()->name == b->videoDevice()->name &&
           a->videoDevice()->deviceIndex == b->videoDevice()->deviceIndex;
}

// Tells which audio rows apply: true when the selected format has driverMode set, so audio is
// chosen by connector, false when it is chosen from the external audio inputs. The stored format
// is clamped first, so an index beyond the present format list cannot read out of range.
bool deviceAudio(const MediaPreset* p)
{
    const auto& formats = p->videoDevice()->formats;
    if (formats.isEmpty())
        return false;
    return formats.at(VideoCaptureConfig::clampedFormat(p->videoDevice()->format, formats.size())).driverMode;
}

} // namespace

// All widgets are children of the page and the grid is its layout, so Qt deletes them with the
// page; this struct just keeps pointers to them.
void Ui_VideoCaptureConfig::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("VideoCaptureConfig"));
    page->resize(457, 221);
    auto* grid = new QGridLayout(page);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    // Label and box are taken as references to pointers, so each call fills the struct's own
    // members as well as the grid row.
    auto row = [&](int r, QLabel*& label, const char* labelName, const char* text, ComboBox*& box, const char* name) {
        label = new QLabel(QCoreApplication::translate("VideoCaptureConfig", text), page);
        label->setObjectName(QLatin1String(labelName));
        label->setMinimumWidth(100);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, r, 0);
        box = new ComboBox(page);
        box->setObjectName(QLatin1String(name));
        grid->addWidget(box, r, 1);
    };
    row(0, videoListLabel, "videoListLabel", "Video Device:", videoList, "videoList");
    row(1, videoConnectionLabel, "videoConnectionLabel", "Video Connection:", videoConnection, "videoConnection");
    row(2, videoFormatLabel, "videoFormatLabel", "Video Format:", videoFormat, "videoFormat");
    row(4, audioConnectionLabel, "audioConnectionLabel", "Audio Connection:", audioConnection, "audioConnection");
    row(5, audioListLabel, "audioListLabel", "Audio Device:", audioList, "audioList");
    row(6, channelsLabel, "channelsLabel", "Audio Channels:", channels, "channels");
    grid->setColumnStretch(1, 1);
    useAlpha = new CheckBox(page);
    useAlpha->setObjectName(QStringLiteral("useAlpha"));
    useAlpha->setText(QCoreApplication::translate("VideoCaptureConfig", "Use alpha channel"));
    grid->addWidget(useAlpha, 7, 1);
    // The expanding spacer takes the spare height, which keeps the rows together at the top.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 0);
}

VideoCaptureConfig::VideoCaptureConfig(QWidget* parent) : QWidget(parent), ui(new Ui_VideoCaptureConfig)
{
    ui->setupUi(this);
    initializeDevice();
}

VideoCaptureConfig::~VideoCaptureConfig()
{
    // Frees the pointer struct alone; the widgets go with the QWidget base.
    delete ui;
}

// Brings a stored format index into the list: with 5 formats, 7 becomes 4 and -1 becomes 0. With
// no formats it also returns 0, which is not a usable index, so callers test for an empty list
// first.
int VideoCaptureConfig::clampedFormat(int formatIndex, int formats)
{
    if (formats <= 0 || formatIndex < 0)
        return 0;
    return qMin(formatIndex, formats - 1);
}

// Scores each input by how many of its space-separated words also occur in the video name, and
// returns the best row or -1 when nothing matches. Words must be equal including case and
// punctuation: for "USB Camera One", "USB Camera Microphone" scores 2, while "Microphone (USB
// Camera One)" scores 1, since "(USB" and "One)" do not match.
int VideoCaptureConfig::matchingAudio(const QString& videoName, const QList<MediaModel::AudioDevice>& inputs)
{
    const QStringList words = videoName.split(QLatin1Char(' '));
    int best = -1;
    int bestCount = 0;
    for (int i = 0; i < inputs.size(); ++i) {
        int count = 0;
        for (const QString& word : inputs.at(i).name.split(QLatin1Char(' ')))
            count += words.count(word);
        // The strict comparison lets the first of several equal scores win and keeps a score of 0
        // from being chosen.
        if (count > bestCount) {
            bestCount = count;
            best = i;
        }
    }
    return best;
}

// Fills the device list before connecting any signal. Adding the first row to an empty combo box
// changes its current index, which would otherwise run videoDeviceChange before a slot is bound.
void VideoCaptureConfig::initializeDevice()
{
    ui->channels->hide();
    ui->channelsLabel->hide();
    // Row 0 carries no data, so currentDevice returns null for it, and the loops that look for a
    // device start at row 1.
    ui->videoList->addItem(tr("None"));
    if (DeviceManager* list = devices())
        for (int i = 0; i < list->count(); ++i) {
            MediaPreset* preset = list->itemOfIndex(i);
            // The row holds the preset's address, not a copy. The preset therefore has to outlive
            // this row, and edits made through it are seen by everyone who uses the same preset.
            ui->videoList->addItem(preset->mediaInfo()->id.isEmpty() ? preset->videoDevice()->name : preset->mediaInfo()->id,
                                   QVariant::fromValue(static_cast<void*>(preset)));
        }
    connect(ui->videoList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VideoCaptureConfig::videoDeviceChange);
    connect(ui->videoConnection, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VideoCaptureConfig::connectionChange);
    connect(ui->videoFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VideoCaptureConfig::videoFormatChange);
    // Both connection boxes share one handler, which reads the two of them together.
    connect(ui->audioConnection, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VideoCaptureConfig::connectionChange);
    connect(ui->audioList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VideoCaptureConfig::audioDeviceChange);
    connect(ui->channels, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VideoCaptureConfig::channelsChange);
    // Uses clicked because setChecked does not emit it; UiSetting can then set the box without
    // triggering a save.
    connect(ui->useAlpha, &QCheckBox::clicked, this, &VideoCaptureConfig::useAlphaChange);
    if (MediaManager* inputs = MediaManager::instance()) {
        connect(inputs, &MediaManager::videoFormatChanged, this, &VideoCaptureConfig::videoFormatChanged);
        connect(inputs, &MediaManager::connectionChanged, this, &VideoCaptureConfig::connectionChanged);
    }
}

MediaGroup* VideoCaptureConfig::group() const
{
    MediaManager* inputs = MediaManager::instance();
    return inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
}

// Null for the "None" row and for an empty selection, as neither has a stored pointer.
MediaPreset* VideoCaptureConfig::currentDevice() const
{
    return static_cast<MediaPreset*>(ui->videoList->currentData().value<void*>());
}

// Follows slot, media and preset, and gives null as soon as one of them is absent. This is the
// preset of the capture itself, which may differ from the one selected in the list.
MediaPreset* VideoCaptureConfig::runningPreset() const
{
    MediaGroup* slot = group();
    Media* source = slot ? slot->media() : nullptr;
    return source ? source->mediaPreset() : nullptr;
}

// Finds the list's own preset for a running one, so that changes reported by a capture can be
// written back to the shared device entry. Null when the device is not listed.
MediaPreset* VideoCaptureConfig::deviceOf(const MediaPreset* running) const
{
    for (int i = 1; i < ui->videoList->count(); ++i) {
        auto* preset = static_cast<MediaPreset*>(ui->videoList->itemData(i).value<void*>());
        if (sameDevice(preset, running))
            return preset;
    }
    return nullptr;
}

// Shows the channel row for devices of the multichannel API and hides it for others. Each row's
// data is its index in the device's formats, which channelsChange later stores as the audio
// format.
void VideoCaptureConfig::showChannels(const MediaModel::AudioDevice& device)
{
    const bool multichannel = device.api == AudioCaptureConfig::kMultichannelApi;
    ui->channels->setVisible(multichannel);
    ui->channelsLabel->setVisible(multichannel);
    if (!multichannel)
        return;
    // Clearing and refilling changes the current index; unblocked, that would call channelsChange
    // and switch the slot's audio.
    const QSignalBlocker block(ui->channels);
    ui->channels->clear();
    for (int i = 0; i < device.formats.size(); ++i)
        ui->channels->addItem(device.formats.at(i).name, i);
}

// Binds the page to a slot and shows its state without starting anything. The two members are set
// first because runningPreset looks the slot up through them.
void VideoCaptureConfig::setLayoutType(int layoutType, int layoutIndex)
{
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    {
        // Blocked so that selecting the row of a running device does not start it again through
        // videoDeviceChange.
        const QSignalBlocker block(ui->videoList);
        if (MediaPreset* running = runningPreset()) {
            for (int i = 1; i < ui->videoList->count(); ++i)
                if (sameDevice(static_cast<MediaPreset*>(ui->videoList->itemData(i).value<void*>()), running)) {
                    ui->videoList->setCurrentIndex(i);
                    break;
                }
        } else {
            // An idle slot preselects the first real device, or "None" if the list has no other
            // row. The device is displayed but not started.
            ui->videoList->setCurrentIndex(ui->videoList->count() > 1 ? 1 : 0);
            const QSignalBlocker a(ui->audioList);
            const QSignalBlocker b(ui->channels);
            ui->audioList->setCurrentIndex(0);
            ui->channels->clear();
            ui->channels->hide();
            ui->channelsLabel->hide();
            UiShowHide(nullptr);
        }
    }
    UiSetting(false);
}

// Shows the rows that fit the kind of device: connection and format rows for DeckLink and AJA, the
// audio list for these and plain captures, alpha for DeckLink. With a preset given, the channel
// row is left as it is, since showChannels decides on it.
void VideoCaptureConfig::UiShowHide(MediaPreset* preset)
{
    ui->useAlpha->hide();
    auto show = [](QWidget* a, QWidget* b, bool on) {
        a->setVisible(on);
        b->setVisible(on);
    };
    if (!preset) {
        show(ui->videoConnection, ui->videoConnectionLabel, false);
        show(ui->videoFormat, ui->videoFormatLabel, false);
        show(ui->audioList, ui->audioListLabel, false);
        show(ui->audioConnection, ui->audioConnectionLabel, false);
        show(ui->channels, ui->channelsLabel, false);
        return;
    }
    const int kind = preset->mediaInfo()->kind;
    const bool board = kind == EnumType::MediaDeckLink || kind == EnumType::MediaAja;
    // For any other kind the alpha box is hidden and the remaining rows keep their visibility.
    if (kind != EnumType::MediaCapture && !board)
        return;
    show(ui->videoConnection, ui->videoConnectionLabel, board);
    show(ui->videoFormat, ui->videoFormatLabel, board);
    show(ui->audioList, ui->audioListLabel, true);
    show(ui->audioConnection, ui->audioConnectionLabel, board);
    ui->useAlpha->setVisible(kind == EnumType::MediaDeckLink);
}

// Rebuilds the dependent boxes for the selected device. The matchAudio flag allows an audio input
// to be guessed from the video name; videoDeviceChange passes true, while other callers pass false
// so that a deliberate "None" is not replaced.
void VideoCaptureConfig::UiSetting(bool matchAudio)
{
    // All five boxes stay blocked until the function returns. Otherwise each clear and addItem
    // would run the change handlers and write half-filled values into the preset and the slot.
    const QSignalBlocker a(ui->videoFormat);
    const QSignalBlocker b(ui->videoConnection);
    const QSignalBlocker c(ui->audioList);
    const QSignalBlocker d(ui->audioConnection);
    const QSignalBlocker e(ui->channels);
    ui->videoFormat->clear();
    ui->videoConnection->clear();
    ui->audioList->clear();
    ui->audioConnection->clear();
    MediaPreset* p = currentDevice();
    if (!p) {
        UiShowHide(nullptr);
        return;
    }
    MediaPreset* running = runningPreset();
    MediaGroup* slot = group();
    // When the selected device is the one running, its live connections and alpha setting replace
    // those in the list's preset, so the boxes filled below show what the capture uses. The format
    // is not copied here; videoFormatChanged keeps that up to date.
    if (running && sameDevice(running, p)) {
        p->videoDevice()->connection = running->videoDevice()->connection;
        p->audioDevice()->connection = running->audioDevice()->connection;
        p->mediaInfo()->useAlpha = running->mediaInfo()->useAlpha;
        if (slot)
            slot->saveCameraSetting(p);
        ui->useAlpha->setChecked(p->mediaInfo()->useAlpha);
    }
    const MediaModel::VideoDevice* video = p->videoDevice();
    for (const MediaModel::VideoDeviceFormat& format : video->formats)
        ui->videoFormat->addItem(format.name);
    if (!video->formats.isEmpty())
        ui->videoFormat->setCurrentIndex(clampedFormat(video->format, video->formats.size()));
    // The clamp protects the name table lookup, while the row's data keeps the unclamped connector
    // value that connectionChange reads back.
    for (int value : video->connections)
        ui->videoConnection->addItem(VideoConnectorNames[qBound(0, value, 5)], value);
    if (!video->connections.isEmpty())
        ui->videoConnection->setCurrentText(VideoConnectorNames[qBound(0, video->connection, 5)]);
    if (deviceAudio(p)) {
        // "None" is stored as -1, the value that stands for no audio connection in the preset.
        ui->audioConnection->addItem(tr("None"), -1);
        for (int value : p->audioDevice()->connections)
            ui->audioConnection->addItem(AudioConnectorNames[qBound(0, value, 6)], value);
        const int connection = p->audioDevice()->connection;
        // The -1 case has to be split off before the clamp: qBound(0, -1, 6) gives 0 and would
        // select the first connector name instead of "None".
        if (connection == -1)
            ui->audioConnection->setCurrentIndex(0);
        else
            ui->audioConnection->setCurrentIndex(ui->audioConnection->findText(AudioConnectorNames[qBound(0, connection, 6)]));
    } else {
        ui->audioList->addItem(tr("None"));
        const QList<MediaModel::AudioDevice> inputs = devices() ? devices()->audioInputDevices() : QList<MediaModel::AudioDevice>();
        for (const MediaModel::AudioDevice& device : inputs)
            ui->audioList->addItem(device.name, QVariant::fromValue(device));
        bool found = false;
        if (running) {
            for (int i = 1; i < ui->audioList->count(); ++i) {
                const auto device = ui->audioList->itemData(i).value<MediaModel::AudioDevice>();
                // Name and API must both agree, so an input listed under another API with the same
                // name is passed over.
                if (device.name != running->audioDevice()->name || device.api != running->audioDevice()->api)
                    continue;
                found = true;
                ui->audioList->setCurrentIndex(i);
                if (!video->formats.isEmpty()) {
                    showChannels(device);
                    // Restores the channel row by index and label together, the same pair that
                    // channelsChange puts into the device's format and id.
                    if (device.api == AudioCaptureConfig::kMultichannelApi)
                        for (int ch = 0; ch < ui->channels->count(); ++ch)
                            if (ui->channels->itemData(ch).toInt() == running->audioDevice()->format &&
                                ui->channels->itemText(ch) == running->audioDevice()->id) {
                                ui->channels->setCurrentIndex(ch);
                                break;
                            }
                }
                break;
            }
        }
        // The guess is made only if the running capture's audio input was not found in the list,
        // so an existing choice takes precedence.
        if (!found && matchAudio && !video->formats.isEmpty()) {
            const int winner = matchingAudio(video->name, inputs);
            if (winner >= 0 && !inputs.at(winner).name.isEmpty()) {
                ui->audioList->setCurrentText(inputs.at(winner).name);
                *p->audioDevice() = inputs.at(winner);
            }
        }
    }
    UiShowHide(p);
}

// Starts the chosen device in the slot, or empties the slot for "None". The order of the steps
// differs by kind, because UiSetting reads whatever is running at the moment it is called.
void VideoCaptureConfig::videoDeviceChange(int)
{
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* slot = group();
    if (!inputs || !slot)
        return;
    MediaPreset* p = currentDevice();
    if (!p) {
        inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
        UiSetting(true);
        slot->saveCameraSetting(nullptr);
        return;
    }
    const int kind = p->mediaInfo()->kind;
    if (kind != EnumType::MediaDeckLink && kind != EnumType::MediaAja) {
        // Here the previous source is still in the slot, so its external audio input stays
        // selected if it is listed; failing that, the name match applies. UiSetting must run
        // before setMedia because the next line takes the preset's audio from the refilled list.
        UiSetting(true);
        *p->audioDevice() = pagerows::currentAudioDevice(ui->audioList);
        inputs->setMedia(m_layoutType, m_layoutIndex, p);
        slot->saveCameraSetting(p);
        return;
    }
    // An AJA device is started from an emptied slot, whereas DeckLink replaces the current source
    // directly.
    if (kind == EnumType::MediaAja)
        inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
    inputs->setMedia(m_layoutType, m_layoutIndex, p);
    // For boards the boxes are rebuilt after the switch, so they reflect the newly set media and
    // not the previous one.
    UiSetting(true);
    slot->saveCameraSetting(p);
}

void VideoCaptureConfig::connectionChange(int)
{
    MediaGroup* slot = group();
    MediaPreset* p = currentDevice();
    if (!slot || !p)
        return;
    // An empty box has index -1 and yields connection 0. The "None" audio row is a real row, so it
    // yields its own -1.
    p->videoDevice()->connection = ui->videoConnection->currentIndex() >= 0 ? ui->videoConnection->currentData().toInt() : 0;
    p->audioDevice()->connection = ui->audioConnection->currentIndex() >= 0 ? ui->audioConnection->currentData().toInt() : 0;
    // The preset is updated first because the slot is given the preset's values, and the same
    // preset is then saved.
    slot->formatChange(*p->videoDevice(), *p->audioDevice());
    slot->saveCameraSetting(p);
}

void VideoCaptureConfig::videoFormatChange(int idx)
{
    MediaGroup* slot = group();
    MediaPreset* p = currentDevice();
    if (!slot || !p)
        return;
    // The row number serves as the format index because UiSetting adds the formats in their stored
    // order.
    p->videoDevice()->format = idx;
    slot->formatChange(*p->videoDevice(), *p->audioDevice());
    slot->saveCameraSetting(p);
}

void VideoCaptureConfig::useAlphaChange(bool value)
{
    MediaGroup* slot = group();
    MediaPreset* running = runningPreset();
    if (!slot || !running)
        return;
    // Written to the running preset, not to the list's; UiSetting copies it across the next time
    // it runs for this device.
    running->mediaInfo()->useAlpha = value;
    slot->saveCameraSetting(running);
}

// Hands the chosen input to the slot, brings the selected preset into line with it, then rebuilds
// the boxes. Choosing "None" also has to put back the audio a board supplies itself, or clear the
// audio of a plain capture.
void VideoCaptureConfig::audioDeviceChange(int)
{
    MediaGroup* slot = group();
    MediaPreset* p = currentDevice();
    if (!slot)
        return;
    const MediaModel::AudioDevice device = pagerows::currentAudioDevice(ui->audioList);
    slot->externalAudioChange(device);
    // Remembered now because UiSetting below refills the list and may change its index.
    const bool none = ui->audioList->currentIndex() <= 0;
    if (!none) {
        showChannels(device);
        if (MediaPreset* running = runningPreset())
            slot->saveCameraSetting(running);
        if (p)
            *p->audioDevice() = device;
    } else {
        ui->channels->hide();
        ui->channelsLabel->hide();
        if (p) {
            const int kind = p->mediaInfo()->kind;
            // Stays null for a plain capture and also when the board's manager does not exist. The
            // second test of the kind below tells these apart, so a board without a manager keeps
            // its audio settings unchanged.
            const QList<MediaModel::AudioDevice>* board = nullptr;
            if (kind == EnumType::MediaDeckLink && DecklinkManager::instance())
                board = &DecklinkManager::instance()->audioDevices();
            else if (kind == EnumType::MediaAja && AjaManager::instance())
                board = &AjaManager::instance()->audioDevices();
            if (board) {
                // A board's own audio entry is the one that bears the video device's name. It is
                // taken with connection and format reset to 0; if no name matches, the preset's
                // audio is left alone.
                for (const MediaModel::AudioDevice& own : *board)
                    if (own.name == p->videoDevice()->name) {
                        *p->audioDevice() = own;
                        p->audioDevice()->connection = 0;
                        p->audioDevice()->format = 0;
                        break;
                    }
            } else if (kind != EnumType::MediaDeckLink && kind != EnumType::MediaAja) {
                *p->audioDevice() = MediaModel::AudioDevice();
                // The slot is told again with the cleared audio device, since the preset has just
                // changed.
                slot->formatChange(*p->videoDevice(), *p->audioDevice());
            }
        }
    }
    // Passing false keeps the name match from choosing an input again right after the user picked
    // "None".
    UiSetting(false);
    if (none)
        if (AudioMonitor* monitor = slot->audioMonitor())
            monitor->reset();
    // Saved last, so the stored setting includes the audio changes made above.
    if (p)
        slot->saveCameraSetting(p);
}

// Narrows a multichannel input to one channel entry. The device comes from the audio list, and the
// entry's label and index replace its id and format: choosing the third entry gives format 2 and
// that entry's text as id.
void VideoCaptureConfig::channelsChange(int)
{
    if (ui->audioList->currentIndex() <= 0 || ui->channels->currentIndex() < 0)
        return;
    MediaModel::AudioDevice device = pagerows::currentAudioDevice(ui->audioList);
    device.id = ui->channels->currentText();
    device.format = ui->channels->currentData().toInt();
    MediaGroup* slot = group();
    MediaPreset* running = runningPreset();
    if (!slot || !running)
        return;
    slot->externalAudioChange(device);
    slot->saveCameraSetting(running);
}

// Takes over a format reported by MediaManager. The preset and the saved setting belong to the
// reported slot, which need not be the one this page is bound to.
void VideoCaptureConfig::videoFormatChanged(int idx, int layoutType, int layoutIndex)
{
    {
        // Without the block, setting the row would call videoFormatChange and send the reported
        // format back as a new request.
        const QSignalBlocker block(ui->videoFormat);
        ui->videoFormat->setCurrentIndex(idx);
    }
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* reported = inputs ? inputs->itemOfType(layoutType, layoutIndex) : nullptr;
    Media* source = reported ? reported->media() : nullptr;
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    if (MediaPreset* device = running ? deviceOf(running) : nullptr) {
        device->videoDevice()->format = idx;
        reported->saveCameraSetting(device);
    }
}

void VideoCaptureConfig::connectionChanged(int video, int audio, int layoutType, int layoutIndex)
{
    {
        const QSignalBlocker a(ui->videoConnection);
        const QSignalBlocker b(ui->audioConnection);
        // Rows are found by their stored connector value, so an audio value of -1 selects "None".
        // A value that is not listed leaves the box without a selection.
        ui->videoConnection->setCurrentIndex(ui->videoConnection->findData(video));
        ui->audioConnection->setCurrentIndex(ui->audioConnection->findData(audio));
    }
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* reported = inputs ? inputs->itemOfType(layoutType, layoutIndex) : nullptr;
    Media* source = reported ? reported->media() : nullptr;
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    if (MediaPreset* device = running ? deviceOf(running) : nullptr) {
        // Writes the reported values as they came, not what the boxes show, so a connector missing
        // from the boxes is still stored.
        device->videoDevice()->connection = video;
        device->audioDevice()->connection = audio;
        reported->saveCameraSetting(device);
    }
}
