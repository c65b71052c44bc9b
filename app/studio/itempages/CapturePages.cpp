/*
 * Shows and edits the media preset of a capture object on two pages built alike. updateObject()
 * copies the preset into the controls with their signals blocked; a user's change reaches
 * valueChange(), which edits a second preset beside the stored one and passes both to
 * sourcerows::writeStep(). Afterwards the page is filled again from the view's last object, so the
 * controls follow what the object holds. initialize() has to run first, since it supplies the view
 * and makes the connections.
 */
#include "app/studio/itempages/CapturePages.h"

#include "app/config/pages/PageRows.h"
#include "app/studio/itempages/ItemForm.h"
#include "app/studio/itempages/ItemPageSupport.h"
#include "app/studio/itempages/SourceRows.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libcommon/presets/MediaPreset.h"
#include "libingest/screen/linux/ScreenCaptureX11.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/media/AudioCaptureEditor.h"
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

// Both bounds are inclusive: editor kinds 202, 203 and 204 fill the screen page, while 201 belongs
// to the audio page.
enum ScreenKinds : int { KindScreenFirst = 202, KindScreenLast = 204 };
constexpr int kKindAudioCapture = 201;

// The text is looked up in the screen page's translation context, so a check box for another page
// would not find its translation through this helper.
CheckBox* check(QWidget* group, const char* name, const char* text)
{
    auto* made = new CheckBox(group);
    made->setObjectName(QString::fromLatin1(name));
    made->setText(QCoreApplication::translate("ScreenCaptureProperty", text));
    return made;
}

// Rebuilds an audio list: "None" and the host's inputs, the preset's input current. Without
// devices the list stays as it is.
void fillAudioInputs(ComboBox* audio, const MediaModel::AudioDevice& stored, const char* context)
{
    const DeviceManager* devices = sourcerows::deviceManager();
    if (!devices)
        return;
    audio->clear();
    audio->addItem(QCoreApplication::translate(context, "None"));
    sourcerows::addAudioInputs(audio, devices);
    // A lookup result below zero becomes 0, the "None" entry added first. For example, -1 gives
    // max(0, -1) = 0, so the list shows "None" rather than a blank.
    audio->setCurrentIndex(std::max(0, sourcerows::audioItemOf(audio, stored)));
}

} // namespace

void Ui_ScreenCaptureProperty::setupUi(QWidget* page)
{
    const char* context = "ScreenCaptureProperty";
    // pageGroup() also fills gridLayout_4 and verticalLayout through the pointers passed, so it
    // must come before the grid is read below.
    screenCaptureGroup =
        sourcerows::pageGroup(page, context, "screenCaptureGroup", "gridLayout_4", &gridLayout_4, &verticalLayout);
    QWidget* group = screenCaptureGroup;
    QGridLayout* grid = gridLayout_4;
    screenCaptureKey = itemform::keyButton(group, "screenCaptureKey");
    grid->addWidget(screenCaptureKey, 0, 0);
    const sourcerows::ListRow video = sourcerows::listRow(group, grid, 0, 1, 2, 4, context, "videoListLabel_2",
                                                          "screenCaptureVideoList", "Video Device:");
    videoListLabel_2 = video.label;
    screenCaptureVideoList = video.list;
    showCursor = check(group, "showCursor", "Show Cursor");
    grid->addWidget(showCursor, 1, 1, 1, 2);
    lowLatency = check(group, "lowLatency", "Low Latency");
    grid->addWidget(lowLatency, 1, 3, 1, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 6, 1, 2);
    audioListLabel_2 = itemform::label(group, "audioListLabel_2");
    audioListLabel_2->setText(QCoreApplication::translate(context, "      Audio Device:"));
    grid->addWidget(audioListLabel_2, 2, 2);
    screenCaptureAudioList = new ComboBox(group);
    screenCaptureAudioList->setObjectName(QStringLiteral("screenCaptureAudioList"));
    grid->addWidget(screenCaptureAudioList, 2, 3, 1, 4);
    const sourcerows::DelayRow delay =
        sourcerows::delayRow(group, grid, 3, 1, 2, 2, context, "screenCaptureDelaySlider", "screenCaptureDelaySpin",
                             "label_42", "label_41", "screenCaptureDelayReset");
    // The row comes back as one bundle; this spreads its widgets over the form's named fields,
    // which initialize() and blockSignal() use later.
    delay.assignTo(label_42, screenCaptureDelaySlider, screenCaptureDelaySpin, label_41, screenCaptureDelayReset);
}

ScreenCaptureProperty::ScreenCaptureProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

// Call this once per page. A second call would connect each control again, and one change would
// then run valueChange() twice.
void ScreenCaptureProperty::initialize(PropertyView* view)
{
    m_view = view;
    connect(showCursor, &QAbstractButton::toggled, this, &ScreenCaptureProperty::valueChange);
    connect(lowLatency, &QAbstractButton::toggled, this, &ScreenCaptureProperty::valueChange);
    connect(screenCaptureVideoList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScreenCaptureProperty::valueChange);
    connect(screenCaptureAudioList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScreenCaptureProperty::valueChange);
    connect(screenCaptureDelaySlider, &QSlider::valueChanged, this, &ScreenCaptureProperty::valueChange);
    connect(screenCaptureDelayReset, &QToolButton::clicked, this, &ScreenCaptureProperty::valueChange);
}

// Blocking is a flag on each control, not a counter: one call with false ends it however many
// calls with true came before. The reset button is left out because filling the page does not
// click it.
void ScreenCaptureProperty::blockSignal(bool block)
{
    for (QObject* control : std::initializer_list<QObject*>{showCursor, lowLatency, screenCaptureVideoList,
                                                            screenCaptureAudioList, screenCaptureDelaySlider,
                                                            screenCaptureDelaySpin})
        control->blockSignals(block);
}

// The kind is tested on the editor passed in, but the values come from the view's last object.
// With another kind, or before initialize(), the controls keep what they showed. Signals are
// blocked throughout, as each setter below would otherwise run valueChange() with a half-filled
// page and write that back to the object.
void ScreenCaptureProperty::updateObject(BaseEditor* editor)
{
    blockSignal(true);
    const int kind = editor ? editor->editorType() : 0;
    auto* capture = dynamic_cast<EngineSourceEditor*>(m_view ? m_view->lastObject() : nullptr);
    if (kind >= KindScreenFirst && kind <= KindScreenLast && capture &&
        itempage::hasObjectType(capture, ObjectScreenCapture)) {
        const MediaPreset preset = capture->mediaPreset();
        screenCaptureVideoList->clear();
        // Each entry carries its whole DisplayInfo, so valueChange() can take the id and the
        // geometry from the entry without asking for the displays again.
        for (const DisplayInfo& display : ScreenCaptureX11::displayInfos())
            screenCaptureVideoList->addItem(display.name, QVariant::fromValue(display));
        // Adding the first entry to an empty combo box makes it current. Going back to -1 keeps a
        // stored display that is not connected from appearing as the first one. With two displays
        // listed and neither having the stored id, the loop ends without a match, the index stays
        // -1, and valueChange() leaves the stored display alone.
        screenCaptureVideoList->setCurrentIndex(-1);
        for (int i = 0; i < screenCaptureVideoList->count(); ++i) {
            if (screenCaptureVideoList->itemData(i).value<DisplayInfo>().id == preset.screenCaptureInfo()->screenId) {
                screenCaptureVideoList->setCurrentIndex(i);
                break;
            }
        }
        showCursor->setChecked(preset.screenCaptureInfo()->cursor);
        lowLatency->setChecked(preset.screenCaptureInfo()->lowLatency);
        sourcerows::showDelay(screenCaptureDelaySlider, screenCaptureDelaySpin, preset.mediaInfo()->audioDelay);
        fillAudioInputs(screenCaptureAudioList, *preset.audioDevice(), "ScreenCaptureProperty");
    }
    blockSignal(false);
}

// Handles every connected control of the page. It reads sender(), so it has to be reached through
// a signal; a plain call would give the delay rows no control to go by.
void ScreenCaptureProperty::valueChange()
{
    BaseEditor* shown = m_view ? m_view->lastObject() : nullptr;
    if (!itempage::hasObjectType(shown, ObjectScreenCapture))
        return;
    auto* capture = dynamic_cast<EngineSourceEditor*>(shown);
    if (!capture)
        return;
    // The preset as stored is kept beside the edited one because writeStep() takes both.
    const MediaPreset stored = capture->mediaPreset();
    MediaPreset edited = stored;
    // A display not connected now stays the object's until the user picks another.
    if (screenCaptureVideoList->currentIndex() >= 0) {
        // Id, rectangle and name are written together, so the preset cannot mix two displays. The
        // entry's text is the display name given to it in updateObject().
        const DisplayInfo display = screenCaptureVideoList->currentData().value<DisplayInfo>();
        edited.screenCaptureInfo()->screenId = display.id;
        edited.screenCaptureInfo()->rect = display.geometry;
        edited.mediaInfo()->id = screenCaptureVideoList->currentText();
    }
    edited.screenCaptureInfo()->cursor = showCursor->isChecked();
    edited.screenCaptureInfo()->lowLatency = lowLatency->isChecked();
    // An empty list means it was never filled for want of devices; reading it would replace the
    // stored input, so the preset's own is kept.
    if (screenCaptureAudioList->count() > 0)
        *edited.audioDevice() = pagerows::audioDeviceOf(screenCaptureAudioList->currentData());
    sourcerows::editDelayRows(sender(), nullptr, screenCaptureDelaySlider, screenCaptureDelayReset, edited);
    // The page is refilled only when writeStep() reports true. The view is not null here, because
    // capture came from it.
    if (sourcerows::writeStep(capture, stored, edited, "screenCapture"))
        updateObject(m_view->lastObject());
}

void Ui_AudioCaptureProperty::setupUi(QWidget* page)
{
    const char* context = "AudioCaptureProperty";
    audioCaptureGroup =
        sourcerows::pageGroup(page, context, "audioCaptureGroup", "gridLayout_16", &gridLayout_16, &verticalLayout);
    QWidget* group = audioCaptureGroup;
    QGridLayout* grid = gridLayout_16;
    audioCaptureKey = itemform::keyButton(group, "audioCaptureKey");
    grid->addWidget(audioCaptureKey, 0, 0);
    const sourcerows::ListRow audio = sourcerows::listRow(group, grid, 0, 1, 2, 5, context, "audioListLabel_4",
                                                          "audioCaptureList", "      Audio Device:");
    audioListLabel_4 = audio.label;
    audioCaptureList = audio.list;
    // The line sits in grid row 2, between the device list in row 0 and the delay row in row 3.
    frame_4 = sourcerows::separator(group, grid, 2, 1, 7, "frame_4");
    const sourcerows::DelayRow delay =
        sourcerows::delayRow(group, grid, 3, 1, 2, 3, context, "audioCaptureDelaySlider", "audioCaptureDelaySpin",
                             "label_39", "label_40", "audioCaptureDelayReset");
    delay.assignTo(label_39, audioCaptureDelaySlider, audioCaptureDelaySpin, label_40, audioCaptureDelayReset);
}

AudioCaptureProperty::AudioCaptureProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    // The key button is created and placed like the screen page's, then hidden, so the form's
    // field still points to a real widget.
    audioCaptureKey->hide();
}

void AudioCaptureProperty::initialize(PropertyView* view)
{
    m_view = view;
    connect(audioCaptureList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AudioCaptureProperty::valueChange);
    connect(audioCaptureDelaySlider, &QSlider::valueChanged, this, &AudioCaptureProperty::valueChange);
    connect(audioCaptureDelayReset, &QToolButton::clicked, this, &AudioCaptureProperty::valueChange);
}

void AudioCaptureProperty::blockSignal(bool block)
{
    for (QObject* control :
         std::initializer_list<QObject*>{audioCaptureList, audioCaptureDelaySlider, audioCaptureDelaySpin})
        control->blockSignals(block);
}

// Unlike the screen page, this one reads the editor passed in. A null editor, or one that is not
// of kind 201, leaves the controls as they were.
void AudioCaptureProperty::updateObject(BaseEditor* editor)
{
    blockSignal(true);
    auto* capture = editor && editor->editorType() == kKindAudioCapture ? dynamic_cast<AudioCaptureEditor*>(editor)
                                                                         : nullptr;
    if (capture) {
        Media* source = capture->media();
        // The preset of the media source is preferred; the editor's own is used when there is no
        // source yet.
        const MediaPreset preset = source ? *source->mediaPreset() : capture->mediaPreset();
        // fillAudioInputs() returns early without devices, so clearing here keeps the inputs
        // listed for an earlier object from staying.
        audioCaptureList->clear();
        sourcerows::showDelay(audioCaptureDelaySlider, audioCaptureDelaySpin, preset.mediaInfo()->audioDelay);
        fillAudioInputs(audioCaptureList, *preset.audioDevice(), "AudioCaptureProperty");
    }
    blockSignal(false);
}

// One change edits one thing: the sender decides between the input and the delay, so moving the
// delay slider never rewrites the stored input, even if the list shows "None" for it.
void AudioCaptureProperty::valueChange()
{
    BaseEditor* shown = m_view ? m_view->lastObject() : nullptr;
    if (!itempage::hasObjectType(shown, ObjectAudioCapture))
        return;
    auto* capture = dynamic_cast<AudioCaptureEditor*>(shown);
    if (!capture)
        return;
    const MediaPreset stored = capture->mediaPreset();
    MediaPreset edited = stored;
    QObject* from = sender();
    if (from == audioCaptureList)
        *edited.audioDevice() = pagerows::audioDeviceOf(audioCaptureList->currentData());
    else
        sourcerows::editDelayRows(from, nullptr, audioCaptureDelaySlider, audioCaptureDelayReset, edited);
    sourcerows::writeStep(capture, stored, edited, "audioCapture");
    // The page is refilled whatever writeStep() returned, so the controls go back to the object's
    // values if nothing was written.
    updateObject(m_view->lastObject());
}
