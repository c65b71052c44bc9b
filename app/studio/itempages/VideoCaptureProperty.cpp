/*
 * Fills the capture page's controls from a media preset and turns each control's change back into
 * a new preset for the object. updateObject blocks the controls' signals, shows the rows the
 * source kind has, refills every list and hands the sound to fillAudio. valueChange works the
 * other way: it copies the stored preset, edits the part that belongs to the sending control,
 * writes the copy back and calls updateObject again. Both methods depend on the blocking, since
 * refilling a list would otherwise send change signals and run valueChange on half-filled
 * controls.
 */
#include "app/studio/itempages/VideoCaptureProperty.h"

#include "app/config/pages/PageRows.h"
#include "app/config/pages/VideoCaptureConfig.h"
#include "app/studio/itempages/ItemForm.h"
#include "app/studio/itempages/ItemPageSupport.h"
#include "app/studio/itempages/SourceRows.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/MediaPreset.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/media/EngineSourceEditor.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

using namespace KStudio;

namespace {

// The editorType value that updateObject asks for before it casts; valueChange tests the object
// with ObjectVideoCapture instead.
constexpr int kKindVideoCapture = 200;
// Highest positions read from VideoConnectorNames and AudioConnectorNames; connector numbers are
// clamped to them before the lookup, so an unknown number can't read past these entries.
constexpr int kLastVideoConnector = 5;
constexpr int kLastAudioConnector = 6;
// The entry without an input on a board's audio list and its connection list.
constexpr int kNoEntry = -1;

// What a device item holds: the name and number the device is found again by.
QVariant deviceKey(const MediaModel::VideoDevice& device)
{
    return QVariantList{device.name, device.deviceIndex};
}

// The device manager's current preset of the item's device; null when it is gone.
MediaPreset* deviceOf(const DeviceManager* devices, const QVariant& key)
{
    const QVariantList parts = key.toList();
    // A list without a current entry gives an invalid QVariant, whose list is empty, so the size
    // test also covers that case and parts.at() stays in range.
    if (!devices || parts.size() != 2)
        return nullptr;
    for (int i = 0; i < devices->count(); ++i) {
        MediaPreset* item = devices->itemOfIndex(i);
        if (item && item->videoDevice()->name == parts.at(0).toString() &&
            item->videoDevice()->deviceIndex == parts.at(1).toInt())
            return item;
    }
    return nullptr;
}

// A device row: the label over the columns 1 and 2, the list over the eight after them.
void deviceRow(QWidget* group, QGridLayout* grid, int row, const char* labelName, const char* listName,
               const char* text, QLabel** label, ComboBox** list)
{
    const sourcerows::ListRow made =
        sourcerows::listRow(group, grid, row, 1, 2, 8, "VideoCaptureProperty", labelName, listName, text);
    *label = made.label;
    *list = made.list;
}

} // namespace

// Lays out rows 0 to 8 of one grid: the keyframe button in column 0, labels in columns 1 and 2,
// lists in columns 3 to 10. The alpha box has no label and starts at column 3, so it lines up with
// the lists above it. The constructor runs this first, because the other methods use the pointers
// set here without testing them.
void Ui_VideoCaptureProperty::setupUi(QWidget* page)
{
    videoCaptureGroup = sourcerows::pageGroup(page, "VideoCaptureProperty", "videoCaptureGroup", "gridLayout_5",
                                              &gridLayout_5, &verticalLayout);
    QWidget* group = videoCaptureGroup;
    QGridLayout* grid = gridLayout_5;
    videoCaptureKey = itemform::keyButton(group, "videoCaptureKey");
    grid->addWidget(videoCaptureKey, 0, 0);
    deviceRow(group, grid, 0, "videoListLabel", "videoList", "Video Device:", &videoListLabel, &videoList);
    deviceRow(group, grid, 1, "videoConnectionLabel", "videoConnection", "Video Connection:", &videoConnectionLabel,
              &videoConnection);
    deviceRow(group, grid, 2, "videoFormatLabel", "videoFormat", "Video Format:", &videoFormatLabel, &videoFormat);
    deviceRow(group, grid, 3, "audioListLabel", "audioList", "Audio Device:", &audioListLabel, &audioList);
    deviceRow(group, grid, 4, "audioConnectionLabel", "audioConnection", "Audio Connection:", &audioConnectionLabel,
              &audioConnection);
    useAlpha = new CheckBox(group);
    useAlpha->setObjectName(QStringLiteral("useAlpha"));
    useAlpha->setText(QCoreApplication::translate("VideoCaptureProperty", "Use alpha channel"));
    grid->addWidget(useAlpha, 5, 3, 1, 8);
    frame_2 = sourcerows::separator(group, grid, 6, 1, 10, "frame_2");
    deviceRow(group, grid, 7, "label_18", "deinterlace", "Deinterlace:", &label_18, &deinterlace);
    const sourcerows::DelayRow delay =
        sourcerows::delayRow(group, grid, 8, 1, 2, 6, "VideoCaptureProperty", "videoCaptureDelaySlider",
                             "videoCaptureDelaySpin", "label_29", "label_23", "videoCaptureDelayReset");
    delay.assignTo(label_29, videoCaptureDelaySlider, videoCaptureDelaySpin, label_23, videoCaptureDelayReset);
}

VideoCaptureProperty::VideoCaptureProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

// To be called once for a page: a second call would connect each control again, and one edit would
// then run valueChange twice.
void VideoCaptureProperty::initialize(PropertyView* view)
{
    m_view = view;
    for (ComboBox* list : {videoList, videoConnection, videoFormat, audioList, audioConnection, deinterlace})
        connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VideoCaptureProperty::valueChange);
    connect(videoCaptureDelaySlider, &QSlider::valueChanged, this, &VideoCaptureProperty::valueChange);
    connect(videoCaptureDelayReset, &QToolButton::clicked, this, &VideoCaptureProperty::valueChange);
    connect(useAlpha, &QAbstractButton::clicked, this, &VideoCaptureProperty::valueChange);
}

// The alpha box and the delay reset button are left out because they are connected through
// clicked, which setChecked and other calls from code don't emit. A control connected through a
// value or index signal has to be listed here. The blocking doesn't nest: one call with false
// lifts it however often true was set.
void VideoCaptureProperty::blockSignal(bool block)
{
    for (QObject* control : std::initializer_list<QObject*>{videoList, videoConnection, videoFormat, audioList,
                                                            audioConnection, deinterlace, videoCaptureDelaySlider,
                                                            videoCaptureDelaySpin})
        control->blockSignals(block);
}

// Cameras get the audio list; boards get the connection and format rows instead, and DeckLink
// boards also the alpha box. For another kind the alpha box is hidden and the other rows stay as
// the previous object left them.
void VideoCaptureProperty::showRows(int kind)
{
    useAlpha->hide();
    const bool camera = kind == EnumType::MediaCapture;
    const bool board = kind == EnumType::MediaDeckLink || kind == EnumType::MediaAja;
    if (!camera && !board)
        return;
    for (QWidget* row : std::initializer_list<QWidget*>{videoConnectionLabel, videoConnection, videoFormatLabel,
                                                        videoFormat, audioConnectionLabel, audioConnection})
        row->setVisible(board);
    audioListLabel->setVisible(camera);
    audioList->setVisible(camera);
    useAlpha->setVisible(kind == EnumType::MediaDeckLink);
}

void VideoCaptureProperty::updateObject(BaseEditor* editor)
{
    // Blocked before the first list is cleared, as clear() and the first addItem both move the
    // current index. Each way out of the method has to lift the block again, or the page would
    // stop reacting to edits.
    blockSignal(true);
    auto* capture = editor && editor->editorType() == kKindVideoCapture ? dynamic_cast<EngineSourceEditor*>(editor)
                                                                         : nullptr;
    if (!capture) {
        blockSignal(false);
        return;
    }
    Media* source = capture->media();
    MediaPreset stored = capture->mediaPreset();
    // A reference, not a copy: with a media source it names the source's own preset, so an audio
    // input that fillAudio stores reaches the source itself. Without a source it names the local
    // copy, which has to live until the end of the method.
    MediaPreset& shown = source ? *source->mediaPreset() : stored;
    showRows(shown.mediaInfo()->kind);
    for (ComboBox* list : {videoList, videoConnection, videoFormat, audioList, audioConnection, deinterlace})
        list->clear();
    sourcerows::fillDeinterlace(deinterlace, shown.mediaInfo()->deinterlace);
    sourcerows::showDelay(videoCaptureDelaySlider, videoCaptureDelaySpin, shown.mediaInfo()->audioDelay);
    useAlpha->setChecked(shown.mediaInfo()->useAlpha);
    const DeviceManager* devices = sourcerows::deviceManager();
    if (devices) {
        const MediaModel::VideoDevice* video = shown.videoDevice();
        // Position in the list, not in the device manager. Null items are skipped, so the two can
        // differ: with items 0 and 2 present and 1 null, a match at item 2 is entry 1 of the list.
        int current = -1;
        for (int i = 0; i < devices->count(); ++i) {
            const MediaPreset* item = devices->itemOfIndex(i);
            if (!item)
                continue;
            videoList->addItem(item->mediaInfo()->id, deviceKey(*item->videoDevice()));
            if (item->videoDevice()->name == video->name && item->videoDevice()->deviceIndex == video->deviceIndex)
                current = videoList->count() - 1;
        }
        if (current >= 0)
            videoList->setCurrentIndex(current);
        for (const MediaModel::VideoDeviceFormat& format : video->formats)
            videoFormat->addItem(format.name);
        // An index is worked out only when there are formats; a camera without them leaves the
        // list empty.
        if (!video->formats.isEmpty())
            videoFormat->setCurrentIndex(VideoCaptureConfig::clampedFormat(video->format, video->formats.size()));
        // Only the name is clamped, while the entry's data keeps the number as the device gave it.
        // A connector 7 is shown under the name at 5, yet picking it writes 7.
        for (int connector : video->connections)
            videoConnection->addItem(VideoConnectorNames[std::clamp(connector, 0, kLastVideoConnector)], connector);
        if (!video->connections.isEmpty())
            videoConnection->setCurrentText(VideoConnectorNames[std::clamp(video->connection, 0, kLastVideoConnector)]);
        fillAudio(shown);
    }
    blockSignal(false);
}

// Fills the audio lists in one of three ways. Without video formats the list offers "None" and the
// audio inputs. With a driver-mode format the sound comes with the board, so the choice is the
// connection. With another format the list offers an empty entry and the inputs, and looks for a
// likely input if the stored one isn't found. Call it only when there is a device manager, as
// updateObject does: the last step uses it untested.
void VideoCaptureProperty::fillAudio(MediaPreset& shown)
{
    const DeviceManager* devices = sourcerows::deviceManager();
    const MediaModel::VideoDevice* video = shown.videoDevice();
    MediaModel::AudioDevice* sound = shown.audioDevice();
    if (video->formats.isEmpty()) {
        audioList->addItem(tr("None"));
        sourcerows::addAudioInputs(audioList, devices);
        // No matching input gives a negative position, which max turns into 0, the "None" entry.
        audioList->setCurrentIndex(std::max(0, sourcerows::audioItemOf(audioList, *sound)));
        return;
    }
    const MediaModel::VideoDeviceFormat& format =
        video->formats.at(VideoCaptureConfig::clampedFormat(video->format, video->formats.size()));
    if (format.driverMode) {
        audioList->addItem(tr("Include Audio"));
        audioConnection->addItem(QString(), kNoEntry);
        for (int connector : sound->connections)
            audioConnection->addItem(AudioConnectorNames[std::clamp(connector, 0, kLastAudioConnector)], connector);
        // Tested before the clamp, which would turn -1 into 0 and show the name of the first
        // connector instead of the empty entry.
        if (sound->connection == kNoEntry)
            audioConnection->setCurrentIndex(0);
        else
            audioConnection->setCurrentText(AudioConnectorNames[std::clamp(sound->connection, 0, kLastAudioConnector)]);
        return;
    }
    audioList->addItem(QString(), kNoEntry);
    sourcerows::addAudioInputs(audioList, devices);
    // An empty stored name counts as no match and goes straight to the search by the board's name.
    const int matching = sound->name.isEmpty() ? -1 : sourcerows::audioItemOf(audioList, *sound, 1);
    if (matching >= 0) {
        audioList->setCurrentIndex(matching);
        return;
    }
    // No input of the stored name: the one sharing most words with the board's name.
    const QList<MediaModel::AudioDevice>& inputs = devices->audioInputDevices(0);
    const int winner = VideoCaptureConfig::matchingAudio(video->name, inputs);
    if (winner < 0)
        return;
    // The entry is searched by name because its position in the list isn't its position in inputs:
    // at least the empty entry stands before it. The input found is stored in the preset even when
    // the list has no entry of that name.
    const int at = audioList->findText(inputs.at(winner).name);
    if (at >= 0)
        audioList->setCurrentIndex(at);
    *sound = inputs.at(winner);
}

void VideoCaptureProperty::valueChange()
{
    BaseEditor* shown = m_view ? m_view->lastObject() : nullptr;
    if (!itempage::hasObjectType(shown, ObjectVideoCapture))
        return;
    auto* capture = dynamic_cast<EngineSourceEditor*>(shown);
    if (!capture)
        return;
    // Kept unchanged beside the edited copy, so that the two can be compared before anything is
    // written.
    const MediaPreset stored = capture->mediaPreset();
    MediaPreset edited = stored;
    QObject* from = sender();
    bool changed = true;
    if (from == videoList) {
        // The device is looked up again: the manager may have rebuilt its list since the load.
        const MediaPreset* device = deviceOf(sourcerows::deviceManager(), videoList->currentData());
        if (device) {
            // The picked device's preset replaces the whole of the old one, formats and
            // connections included. Deinterlacing and audio delay are the user's settings for this
            // object, so they are carried over.
            edited = *device;
            edited.mediaInfo()->deinterlace = stored.mediaInfo()->deinterlace;
            edited.mediaInfo()->audioDelay = stored.mediaInfo()->audioDelay;
        } else {
            changed = false;
        }
    } else if (from == videoConnection || from == audioConnection) {
        // Both connections are written whichever list was used. A list without a current entry
        // gives 0, while the empty audio entry gives its own data, -1.
        edited.videoDevice()->connection = videoConnection->currentIndex() >= 0 ? videoConnection->currentData().toInt() : 0;
        edited.audioDevice()->connection = audioConnection->currentIndex() >= 0 ? audioConnection->currentData().toInt() : 0;
    } else if (from == videoFormat) {
        edited.videoDevice()->format = videoFormat->currentIndex();
    } else if (from == audioList) {
        *edited.audioDevice() = pagerows::audioDeviceOf(audioList->currentData());
    } else if (from == useAlpha) {
        edited.mediaInfo()->useAlpha = useAlpha->isChecked();
    } else {
        sourcerows::editDelayRows(from, deinterlace, videoCaptureDelaySlider, videoCaptureDelayReset, edited);
    }
    // A deinterlace pick is applied even when the stored preset holds it: the source may not.
    const bool force = from == deinterlace;
    // Equal presets open no undo step, so picking the value already stored leaves the undo list
    // alone.
    if (changed && (force || sourcerows::differs(stored, edited))) {
        sourcerows::beginStep(capture->name(), "videoCapture");
        capture->setMediaPreset(edited, force);
        sourcerows::endStep();
    }
    // Runs even when nothing was written: a new device or format changes what the other lists
    // offer, and after picking a device that is gone the list is rebuilt from the present devices.
    // m_view can't be null here, since the object came from it.
    updateObject(m_view->lastObject());
}
