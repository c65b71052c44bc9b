/*
 * Lets the operator pick a display and a sound input for one slot and keeps the slot's running
 * source in step. Choosing a display builds a preset and either updates a running capture of the
 * same display or opens a new source. The cursor box and the sound rows work on the source already
 * in the slot. When the page is pointed at a slot, the widgets are filled from the running preset
 * under signal blockers, because their change signals would otherwise open or alter a source.
 */
#include "app/config/pages/ScreenCaptureConfig.h"

#include "app/config/pages/PageRows.h"
#include "app/config/pages/AudioCaptureConfig.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libingest/devices/DeviceManager.h"
#include "libingest/screen/DisplayInfo.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/Media.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStackedWidget>

namespace {

// Ui_ScreenCaptureConfig is no QObject, so its texts are looked up through this function, in the
// same context as the page's own tr.
QString tr(const char* text)
{
    return QCoreApplication::translate("ScreenCaptureConfig", text);
}

// Null without a project; the device lists then stay empty apart from "None".
DeviceManager* devices()
{
    ProjectManager* project = ProjectManager::instance();
    return project ? project->deviceManager() : nullptr;
}

} // namespace

void Ui_ScreenCaptureConfig::setupUi(QWidget* page)
{
    // A name the page was given beforehand is kept.
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("ScreenCaptureConfig"));
    page->resize(640, 557);
    gridLayout = new QGridLayout(page);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label_4 = pagerows::rowLabel(page, "label_4");
    gridLayout->addWidget(label_4, 0, 0);
    captureType = new ComboBox(page);
    captureType->setObjectName(QStringLiteral("captureType"));
    gridLayout->addWidget(captureType, 0, 1, 1, 2);
    stackedWidget = new QStackedWidget(page);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    displayPage = new QWidget(stackedWidget);
    displayPage->setObjectName(QStringLiteral("displayPage"));
    auto* displayGrid = new QGridLayout(displayPage);
    displayGrid->setObjectName(QStringLiteral("gridLayout_2"));
    displayGrid->setContentsMargins(0, 0, 0, 0);
    label_11 = pagerows::rowLabel(displayPage, "label_11");
    displayGrid->addWidget(label_11, 0, 0);
    displayList = new ComboBox(displayPage);
    displayList->setObjectName(QStringLiteral("displayList"));
    displayGrid->addWidget(displayList, 0, 1, 1, 3);
    displayShowCursor = new CheckBox(displayPage);
    displayShowCursor->setObjectName(QStringLiteral("displayShowCursor"));
    displayShowCursor->setChecked(true);
    displayGrid->addWidget(displayShowCursor, 1, 1);
    stackedWidget->addWidget(displayPage);
    gridLayout->addWidget(stackedWidget, 1, 0, 1, 3);
    audioListLabel = pagerows::rowLabel(page, "audioListLabel");
    gridLayout->addWidget(audioListLabel, 2, 0);
    audioList = new ComboBox(page);
    audioList->setObjectName(QStringLiteral("audioList"));
    gridLayout->addWidget(audioList, 2, 1, 1, 2);
    channelsLabel = pagerows::rowLabel(page, "channelsLabel");
    gridLayout->addWidget(channelsLabel, 3, 0);
    channels = new ComboBox(page);
    channels->setObjectName(QStringLiteral("channels"));
    gridLayout->addWidget(channels, 3, 1, 1, 2);
    // The expanding spacer takes the spare height, so the rows above stay together at the top.
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    // The labels and the check box have no text until this call.
    retranslateUi(page);
}

void Ui_ScreenCaptureConfig::retranslateUi(QWidget*)
{
    label_4->setText(tr("Capture Type:"));
    label_11->setText(tr("Display:"));
    displayShowCursor->setText(tr("Show Cursor"));
    audioListLabel->setText(tr("Audio Device:"));
    channelsLabel->setText(tr("Audio Channels:"));
}

ScreenCaptureConfig::ScreenCaptureConfig(QWidget* parent) : QWidget(parent), ui(new Ui_ScreenCaptureConfig)
{
    ui->setupUi(this);
    // Fills the sound list before the capture type is added below, whose signal already starts the
    // page's own handlers.
    initializeDevice();
    connect(ui->captureType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScreenCaptureConfig::captureTypeChange);
    connect(ui->captureType, QOverload<int>::of(&QComboBox::currentIndexChanged), ui->stackedWidget,
            &QStackedWidget::setCurrentIndex);
    connect(ui->displayList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScreenCaptureConfig::openCapture);
    // clicked is emitted for the operator's clicks and not for setChecked, so setting the box from
    // code does not reach valueChange.
    connect(ui->displayShowCursor, &QCheckBox::clicked, this, &ScreenCaptureConfig::valueChange);
    // Added after the connections on purpose: the first entry becomes current and so runs
    // captureTypeChange, which fills the display list. The page is not visible yet, so no capture
    // is opened.
    ui->captureType->addItem(tr("Display"));
}

ScreenCaptureConfig::~ScreenCaptureConfig()
{
    delete ui;
}

void ScreenCaptureConfig::initializeDevice()
{
    ui->channels->hide();
    ui->channelsLabel->hide();
    // "None" carries no data and must stay in row 0: the handlers treat index 0 and below as no
    // sound input.
    ui->audioList->addItem(tr("None"));
    if (DeviceManager* list = devices())
        for (const MediaModel::AudioDevice& device : list->audioInputDevices())
            ui->audioList->addItem(device.name, QVariant::fromValue(device));
    // Connected after the list is filled, so that adding "None" does not run audioDeviceChange.
    connect(ui->audioList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScreenCaptureConfig::audioDeviceChange);
    connect(ui->channels, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScreenCaptureConfig::channelsChange);
}

// Asked for anew by each handler instead of being kept; null when there is no input manager.
MediaGroup* ScreenCaptureConfig::group() const
{
    MediaManager* inputs = MediaManager::instance();
    return inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
}

// Each entry holds the whole DisplayInfo, from which openCapture takes the id and the geometry.
// Callers block the list's signals, since refilling it would otherwise run openCapture.
void ScreenCaptureConfig::fillDisplays()
{
    ui->displayList->clear();
    if (DeviceManager* list = devices())
        for (const DisplayInfo& display : list->displayInfos())
            ui->displayList->addItem(display.name, QVariant::fromValue(display));
}

// Finds the list row of a stored display, by its full name first. The result is -1 when the
// display is not listed, which leaves the box without a selection.
int ScreenCaptureConfig::displayIndex(const QString& name, const QString& screenId) const
{
    const int named = ui->displayList->findText(name.trimmed());
    if (named >= 0)
        return named;
    // A name stored without the screen's name (" (1920x1080)", as earlier versions listed a
    // display): the display with that id and that size.
    const QString size = name.trimmed();
    if (!size.startsWith(QLatin1Char('(')))
        return -1;
    for (int i = 0; i < ui->displayList->count(); ++i) {
        const DisplayInfo display = ui->displayList->itemData(i).value<DisplayInfo>();
        // For a stored "(1920x1080)" the name has to end in that size and the id has to match as
        // well, as two displays may have the same size.
        if (display.id == screenId && display.name.endsWith(size))
            return i;
    }
    return -1;
}

// Shows the channel rows for a multichannel input and hides them for others.
void ScreenCaptureConfig::showChannels(const MediaModel::AudioDevice& device)
{
    const bool multichannel = device.api == AudioCaptureConfig::kMultichannelApi;
    ui->channels->setVisible(multichannel);
    ui->channelsLabel->setVisible(multichannel);
    if (!multichannel)
        return;
    // Refilling the list changes its current entry, which would run channelsChange before a
    // channel was chosen.
    const QSignalBlocker block(ui->channels);
    ui->channels->clear();
    // The entry's data is the position in the formats list. channelsChange hands it on as the
    // device's format, so the third entry gives 2.
    for (int i = 0; i < device.formats.size(); ++i)
        ui->channels->addItem(device.formats.at(i).name, i);
}

void ScreenCaptureConfig::captureTypeChange(int idx)
{
    // Keeps the refill from opening captures by itself; the call at the end opens the selected
    // display once.
    const QSignalBlocker block(ui->displayList);
    if (idx == 0) {
        fillDisplays();
        ui->displayList->setCurrentIndex(0);
    }
    // While the page is being built or is hidden, the list is prepared but the slot's source is
    // left alone.
    if (isVisible())
        openCapture();
}

// Puts the selected display into the slot. The preset starts from the engine's project preset, or
// from a default one without an engine, and then gets the display's size, name, id and cursor
// setting.
void ScreenCaptureConfig::openCapture()
{
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* slot = group();
    if (!inputs || !slot)
        return;
    const DisplayInfo display = ui->displayList->currentData().value<DisplayInfo>();
    KinetEngine* engine = KinetEngine::instance();
    MediaPreset preset(engine ? *engine->projectPreset() : ProjectPreset());
    preset.mediaInfo()->kind = EnumType::MediaDisplayCapture;
    preset.mediaInfo()->live = true;
    preset.mediaInfo()->width = display.geometry.width();
    preset.mediaInfo()->height = display.geometry.height();
    SourcePath::set(preset, ui->displayList->currentText().trimmed());
    MediaModel::ScreenCaptureInfo* capture = preset.screenCaptureInfo();
    capture->screenId = display.id;
    capture->rect = display.geometry;
    capture->cursor = ui->displayShowCursor->isChecked();
    capture->lowLatency = false;
    Media* source = slot->media();
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    // The slot already captures this display: the running preset takes the new capture settings in
    // place, and the source is not replaced.
    if (running && running->mediaInfo()->kind == EnumType::MediaDisplayCapture &&
        running->screenCaptureInfo()->screenId == capture->screenId) {
        *running->screenCaptureInfo() = *capture;
        slot->presetChange();
        slot->saveCameraSetting(&preset);
        return;
    }
    inputs->setMedia(m_layoutType, m_layoutIndex, &preset);
    {
        // The preset built above sets no sound input, so the rows go back to "None". The blockers
        // keep this from running audioDeviceChange on the source just opened.
        const QSignalBlocker devicesBlock(ui->audioList);
        const QSignalBlocker channelsBlock(ui->channels);
        ui->audioList->setCurrentIndex(0);
        ui->channels->clear();
        ui->channels->hide();
        ui->channelsLabel->hide();
    }
    slot->saveCameraSetting(&preset);
}

// Switches the cursor on the running source: the preset is changed first, then the source is told
// to read it, and the capture is not reopened. An empty slot has no preset to change.
void ScreenCaptureConfig::valueChange()
{
    MediaGroup* slot = group();
    Media* source = slot ? slot->media() : nullptr;
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    if (!running)
        return;
    running->screenCaptureInfo()->cursor = ui->displayShowCursor->isChecked();
    source->presetChange();
    slot->saveCameraSetting(running);
}

// Points the page at another slot and shows what is running there. The indexes are stored before
// the slot is looked up, because group() reads them.
void ScreenCaptureConfig::setLayoutType(int layoutType, int layoutIndex)
{
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    MediaGroup* slot = group();
    Media* source = slot ? slot->media() : nullptr;
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    if (!running)
        return;
    // Without these blockers, showing a slot would itself open a capture or change the source's
    // sound.
    const QSignalBlocker a(ui->captureType);
    const QSignalBlocker b(ui->displayList);
    const QSignalBlocker c(ui->displayShowCursor);
    if (running->mediaInfo()->kind == EnumType::MediaDisplayCapture) {
        ui->captureType->setCurrentIndex(0);
        // The capture type's signal normally switches this stack too; it is blocked here, so the
        // sub-page is set directly.
        ui->stackedWidget->setCurrentIndex(0);
        fillDisplays();
        ui->displayList->setCurrentIndex(-1);
        ui->displayList->setCurrentIndex(displayIndex(SourcePath::of(*running), running->screenCaptureInfo()->screenId));
        ui->displayShowCursor->setChecked(running->screenCaptureInfo()->cursor);
    }
    const QSignalBlocker d(ui->audioList);
    const QSignalBlocker e(ui->channels);
    const MediaModel::AudioDevice* now = running->audioDevice();
    for (int i = 0; i < ui->audioList->count(); ++i) {
        // Row 0 has no device data and is compared as an empty record, so a source without a sound
        // input selects "None".
        const MediaModel::AudioDevice device =
            i == 0 ? MediaModel::AudioDevice() : ui->audioList->itemData(i).value<MediaModel::AudioDevice>();
        // Name and interface must both match, since one device may be listed under several
        // interfaces.
        if (device.name != now->name || device.api != now->api)
            continue;
        ui->audioList->setCurrentIndex(i);
        // Has to come before the channel is selected, because it fills the channel list.
        showChannels(device);
        if (device.api == AudioCaptureConfig::kMultichannelApi)
            pagerows::selectChannelEntry(ui->channels, now->format, now->id);
        break;
    }
}

// Hands the chosen sound input to the slot and records it in the running preset. "None" reads as
// an empty record, which goes to the slot in the same way.
void ScreenCaptureConfig::audioDeviceChange(int)
{
    MediaGroup* slot = group();
    if (!slot)
        return;
    const MediaModel::AudioDevice device = pagerows::currentAudioDevice(ui->audioList);
    slot->externalAudioChange(device);
    Media* source = slot->media();
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    const bool none = ui->audioList->currentIndex() <= 0;
    if (!none) {
        showChannels(device);
        if (running) {
            *running->audioDevice() = device;
            slot->saveCameraSetting(running);
        }
    } else {
        ui->channels->hide();
        ui->channelsLabel->hide();
        if (running) {
            *running->audioDevice() = MediaModel::AudioDevice();
            // The preset's device is emptied first, because this call passes it on as the new
            // sound format.
            slot->formatChange(*running->videoDevice(), *running->audioDevice());
        }
        // Clears the monitor of the input that was just given up.
        if (AudioMonitor* monitor = slot->audioMonitor())
            monitor->reset();
    }
    if (running)
        slot->saveCameraSetting(running);
}

// Narrows a multichannel input to one channel entry, whose name becomes the id and whose data the
// format.
void ScreenCaptureConfig::channelsChange(int)
{
    // Row 0 is "None" and has no channels, and the channel index is -1 while that list is empty.
    if (ui->audioList->currentIndex() <= 0 || ui->channels->currentIndex() < 0)
        return;
    MediaGroup* slot = group();
    Media* source = slot ? slot->media() : nullptr;
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    // This is a copy, so the device held in the sound list keeps its own id and format for later
    // choices.
    MediaModel::AudioDevice device = pagerows::currentAudioDevice(ui->audioList);
    device.id = ui->channels->currentText();
    device.format = ui->channels->currentData().toInt();
    if (!running)
        return;
    slot->externalAudioChange(device);
    slot->saveCameraSetting(running);
}
