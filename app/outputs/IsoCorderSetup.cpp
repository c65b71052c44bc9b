/*
 * Lays out the recording dialog by hand, fills its lists and moves its state between the controls,
 * a CodecPreset and a JSON object. Choices cascade through signals: the container decides which
 * codecs are offered, and the video codec then decides the bit rates, the audio codecs and the
 * encoder page, so code that loads the controls has to follow that order. Rows must be set with
 * setSources() before exec(), because exec() can mark stored inputs only among the rows present.
 * Afterwards codecPreset() and sources() read the live controls, not the stored JSON.
 */
#include "app/outputs/IsoCorderSetup.h"

#include "app/control/Model.h"
#include "app/inputs/MediaGroup.h"
#include "app/outputs/CodecManager.h"
#include "app/outputs/CodecOptions.h"
#include "app/outputs/FileNamingDialog.h"
#include "app/outputs/OutputFolders.h"
#include "app/outputs/RecordingForm.h"
#include "app/outputs/RecordingJson.h"
#include "app/outputs/RecordingSetup.h"
#include "app/outputs/StreamingManager.h"
#include "app/project/ProjectManager.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/util/Utility.h"
#include "libkinetengine/sources/Media.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/GroupBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace CodecOptions;

namespace {

// Lets the free helpers and Ui_IsoCorderSetup, which have no tr() of their own, look texts up in
// the same translation context as the dialog class.
QString tr(const char* text)
{
    return QCoreApplication::translate("IsoCorderSetup", text);
}

// Right-aligned so that the text sits against its field. A minimumWidth of 0 leaves the label at
// its natural width.
QLabel* label(QWidget* parent, const QString& text, int minimumWidth = 0)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (minimumWidth > 0)
        l->setMinimumWidth(minimumWidth);
    return l;
}

ComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = new ComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QToolButton* iconButton(QWidget* parent, const char* name, const char* icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(26, 26);
    b->setIcon(QIcon(QLatin1String(icon)));
    b->setIconSize(QSize(14, 14));
    return b;
}

// A labelled row in a form layout; the label goes to labels when given.
QHBoxLayout* row(QWidget* parent, const QString& text, QWidget* field, QList<QLabel*>* labels = nullptr)
{
    // The layout is made without a parent, so the caller has to install it with addLayout() or
    // setLayout().
    auto* r = new QHBoxLayout;
    QLabel* l = label(parent, text);
    if (labels)
        labels->append(l);
    r->addWidget(l);
    // The stretch factor of 1 gives the spare width to the field, while the label keeps its own.
    r->addWidget(field, 1);
    return r;
}

// A labelled row as a widget of its own (to be shown and hidden whole), its field a combo box.
QWidget* rowWidget(QWidget* parent, const QString& text, const char* name, ComboBox*& field, QList<QLabel*>* labels)
{
    auto* widget = new QWidget(parent);
    // The field is handed back through the reference, so the form's pointer is set by this call
    // and must not be used before it.
    field = combo(widget, name);
    // Label and combo box both become children of the row's widget, so hiding that widget hides
    // the two together and leaves no gap in the form.
    QHBoxLayout* layout = row(widget, text, field, labels);
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(layout);
    return widget;
}

// Builds one page of encoder options, a separator line followed by a labelled row for each field.
// The fields may come in without a parent.
QWidget* optionPage(QWidget* parent, const QList<QPair<QString, QWidget*>>& fields)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new Frame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    for (const auto& f : fields) {
        // From here the page owns the field and deletes it with itself.
        f.second->setParent(page);
        layout->addLayout(row(page, f.first, f.second));
    }
    layout->addStretch(1);
    return page;
}

// Selects an entry by its exact text. A value that the list does not offer leaves the current
// choice standing, so a stored setting that no longer fits never empties the list. Unless signals
// are blocked, a change of index runs the connected slots before this returns; presetToUi() relies
// on that.
void selectText(QComboBox* list, const QString& value)
{
    const int index = list->findText(value);
    if (index >= 0)
        list->setCurrentIndex(index);
}

// Works as selectText() does, but matches the data stored with the entry instead of its text.
void selectData(QComboBox* list, const QVariant& value)
{
    const int index = list->findData(value);
    if (index >= 0)
        list->setCurrentIndex(index);
}

// "CAM n" names the camera input n (1-based); -1 for any other name.
int cameraSlot(const QString& name)
{
    const QString prefix = QStringLiteral("CAM ");
    if (!name.startsWith(prefix))
        return -1;
    bool ok = false;
    // ok tells a real number from trailing text: "CAM x" fails here, and "CAM " with nothing after
    // it fails too.
    const int number = name.mid(prefix.size()).toInt(&ok);
    // "CAM 3" gives slot 2. "CAM 0" is refused by the test for a positive number and would
    // otherwise give -1 by subtraction anyway.
    return ok && number > 0 ? number - 1 : -1;
}

} // namespace

// Creates the widgets and their layouts but leaves the combo boxes empty; initializeUi() fills
// them. The form's pointers have no value until this has run, so it must come before any other use
// of the form. Labels added to codecLabels are given one common width later by the dialog's
// constructor.
void Ui_IsoCorderSetup::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("IsoCorderSetup"));
    dialog->resize(837, 399);
    dialog->setWindowTitle(tr("DOR Adadoz"));
    auto* layout = new QHBoxLayout(dialog);
    leftTabs = new TabWidget(dialog);
    leftTabs->setObjectName(QStringLiteral("leftTabs"));
    rightTabs = new TabWidget(dialog);
    rightTabs->setObjectName(QStringLiteral("rightTabs"));
    rightTabs->setMinimumWidth(350);
    // Spare width is shared 3 to 7 between the settings on the left and the source list on the
    // right.
    layout->addWidget(leftTabs, 3);
    layout->addWidget(rightTabs, 7);

    auto* left = new QWidget(leftTabs);
    leftTabs->addTab(left, tr("DOR Adadoz"));
    auto* grid = new QGridLayout(left);

    auto* top = new QVBoxLayout;
    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(label(left, tr("Location:"), 70));
    folder = new QLineEdit(left);
    folder->setObjectName(QStringLiteral("folder"));
    locationRow->addWidget(folder);
    browse = iconButton(left, "browse", ":/resources/appicons/addfiles.png");
    locationRow->addWidget(browse);
    top->addLayout(locationRow);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(label(left, tr("Name:"), 70));
    fileTag = new QLineEdit(left);
    fileTag->setObjectName(QStringLiteral("fileTag"));
    // The starting pattern; presetToUi() replaces it when the preset carries a pattern that is not
    // empty.
    fileTag->setText(QStringLiteral("%P %Y-%M-%D %h-%m-%s %C_%B_%R"));
    nameRow->addWidget(fileTag);
    namingEdit = iconButton(left, "namingEdit", ":/resources/appicons/gear.png");
    nameRow->addWidget(namingEdit);
    top->addLayout(nameRow);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(label(left, tr("Format:"), 70));
    containerList = combo(left, "containerList");
    formatRow->addWidget(containerList);
    formatRow->addStretch(1);
    splitFile = new CheckBox(left);
    splitFile->setObjectName(QStringLiteral("splitFile"));
    splitFile->setText(tr("Split File:"));
    formatRow->addWidget(splitFile);
    splitTimeList = combo(left, "splitTimeList");
    splitTimeList->setMinimumWidth(100);
    formatRow->addWidget(splitTimeList);
    // toggled is sent on changes only, so the state for the unchecked box at start is set
    // separately in initializeUi().
    QObject::connect(splitFile, &QCheckBox::toggled, splitTimeList, &QWidget::setEnabled);
    top->addLayout(formatRow);
    grid->addLayout(top, 0, 0, 1, 2);
    auto* line = new Frame(left);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Raised);
    grid->addWidget(line, 1, 0, 1, 2);

    videoContainer = new GroupBox(left);
    videoContainer->setObjectName(QStringLiteral("videoContainer"));
    videoContainer->setTitle(tr("Video"));
    videoContainer->setMinimumWidth(220);
    auto* video = new QVBoxLayout(videoContainer);
    videoCodecList = combo(videoContainer, "videoCodecList");
    video->addLayout(row(videoContainer, tr("Codec:"), videoCodecList, &codecLabels));
    videoKeyframeContainer = rowWidget(videoContainer, tr("KeyFrame:"), "keyFrameList", keyFrameList, &codecLabels);
    video->addWidget(videoKeyframeContainer);
    // This row is built by hand because its label is needed later:
    // CodecOptions::rebuildVideoBitrate() receives it together with the list.
    auto* bitRate = new QHBoxLayout;
    videoBitrateLabel = label(videoContainer, tr("Bitrate(kbps):"));
    codecLabels.append(videoBitrateLabel);
    bitRate->addWidget(videoBitrateLabel);
    videoBitrateList = combo(videoContainer, "videoBitrateList");
    bitRate->addWidget(videoBitrateList, 1);
    video->addLayout(bitRate);
    presetStacked = new QStackedWidget(videoContainer);
    presetStacked->setObjectName(QStringLiteral("presetStacked"));
    // The encoder fields are made without a parent, and optionPage() gives them one when it places
    // them on their page.
    nvencPreset = combo(nullptr, "nvencPreset");
    nvencProfile = combo(nullptr, "nvencProfile");
    nvencBframes = combo(nullptr, "nvencBframes");
    nvenc = optionPage(presetStacked, {{tr("Preset:"), nvencPreset}, {tr("Profile:"), nvencProfile}, {tr("B-frames:"), nvencBframes}});
    amfPreset = combo(nullptr, "amfPreset");
    amfProfile = combo(nullptr, "amfProfile");
    amf = optionPage(presetStacked, {{tr("Preset:"), amfPreset}, {tr("Profile:"), amfProfile}});
    x264Preset = combo(nullptr, "x264Preset");
    x264Profile = combo(nullptr, "x264Profile");
    x264Tune = combo(nullptr, "x264Tune");
    x264 = optionPage(presetStacked, {{tr("Preset:"), x264Preset}, {tr("Profile:"), x264Profile}, {tr("Tune:"), x264Tune}});
    // Having the stack as parent does not make a widget one of its pages. Each must be added, or
    // setCurrentWidget() in codecChange() could not show it.
    presetStacked->addWidget(nvenc);
    presetStacked->addWidget(amf);
    presetStacked->addWidget(x264);
    video->addWidget(presetStacked);
    video->addStretch(1);
    grid->addWidget(videoContainer, 2, 0);

    audioContainer = new GroupBox(left);
    audioContainer->setObjectName(QStringLiteral("audioContainer"));
    audioContainer->setTitle(tr("Audio"));
    auto* audio = new QVBoxLayout(audioContainer);
    audioCodecList = combo(audioContainer, "audioCodecList");
    audio->addLayout(row(audioContainer, tr("Codec:"), audioCodecList, &codecLabels));
    channelList = combo(audioContainer, "channelList");
    audio->addLayout(row(audioContainer, tr("Channel:"), channelList, &codecLabels));
    sampleRateList = combo(audioContainer, "sampleRateList");
    audio->addLayout(row(audioContainer, tr("SampleRate:"), sampleRateList, &codecLabels));
    audioBitrateContainer = rowWidget(audioContainer, tr("Bitrate(kbps):"), "audioBitrateList", audioBitrateList, &codecLabels);
    audio->addWidget(audioBitrateContainer);
    audio->addStretch(1);
    grid->addWidget(audioContainer, 2, 1);
    // An empty row below the two groups takes the spare height, so the groups stay at the top.
    grid->setRowStretch(3, 1);

    auto* right = new QWidget(rightTabs);
    rightTabs->addTab(right, QString());
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(12, 0, 12, 12);
    presetList = new QListWidget(right);
    presetList->setObjectName(QStringLiteral("presetList"));
    presetList->setFocusPolicy(Qt::NoFocus);
    presetList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    presetList->setDropIndicatorShown(false);
    presetList->setDefaultDropAction(Qt::IgnoreAction);
    // In this mode a click toggles one row and leaves the others alone, so several inputs can be
    // picked without a modifier key.
    presetList->setSelectionMode(QAbstractItemView::MultiSelection);
    presetList->setResizeMode(QListView::Adjust);
    presetList->setSpacing(1);
    rightLayout->addWidget(presetList);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, right);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(false);
    rightLayout->addWidget(buttonBox);
    // accept() and reject() are virtual, so these connections reach the overrides in
    // IsoCorderSetup, which save or reload the settings before the dialog closes.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

IsoSourceItem::IsoSourceItem(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    // Both texts are placeholders until setSource() replaces them.
    m_cameraName = new QLabel(QStringLiteral("CAMERA 1"), this);
    m_cameraName->setObjectName(QStringLiteral("cameraName"));
    m_deviceName = new QLabel(QStringLiteral("Decklink 1920x1080 59.94i"), this);
    m_deviceName->setObjectName(QStringLiteral("deviceName"));
    grid->addWidget(m_cameraName, 0, 0);
    grid->addWidget(m_deviceName, 1, 0);
    // Gives the row a size before it has a layout pass; setSources() uses the row's size as the
    // size hint of its list item.
    resize(202, 34);
}

IsoSourceItem::~IsoSourceItem() = default;

// Stores the source pointer without taking ownership and shows the two names. The label texts are
// more than display: cameraName() and deviceName() read them back, and they serve as the key for
// saving, loading and finding the input slot.
void IsoSourceItem::setSource(const QString& name, Media* media)
{
    m_media = media;
    m_cameraName->setText(name);
    QString device;
    if (media) {
        if (MediaPreset* preset = media->mediaPreset()) {
            // The device name is the id of the source's media info, or its url when the id is
            // empty. Without a source or a preset the name stays blank, which also clears the
            // placeholder.
            device = preset->mediaInfo()->id;
            if (device.isEmpty())
                device = preset->mediaInfo()->url;
        }
    }
    m_deviceName->setText(device);
}

// Order matters here: setupUi() creates the widgets, the widths are then measured from their
// texts, and initializeUi() fills and connects them. Stored settings are not read until exec().
IsoCorderSetup::IsoCorderSetup(QWidget* parent, OutputInterface* output)
    : QDialog(parent, (Qt::Dialog | Qt::WindowCloseButtonHint) & ~Qt::WindowContextHelpButtonHint),
      m_ui(new Ui_IsoCorderSetup), m_output(output)
{
    m_ui->setupUi(this);
    QPushButton* ok = m_ui->buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* cancel = m_ui->buttonBox->button(QDialogButtonBox::Cancel);
    ok->setText(tr("Ok"));
    cancel->setText(tr("Cancel"));
    // Both buttons get the width of the longer text plus 20 pixels, so they match in every
    // translation.
    const int buttonWidth = Utility::maxTextLength(font(), {ok->text(), cancel->text()}) + 20;
    ok->setMinimumWidth(buttonWidth);
    cancel->setMinimumWidth(buttonWidth);
    QStringList labelTexts;
    for (QLabel* l : qAsConst(m_ui->codecLabels))
        labelTexts << l->text();
    // One width, taken from the longest label, lines up the fields of the video and audio groups.
    const int labelWidth = Utility::maxTextLength(font(), labelTexts);
    for (QLabel* l : qAsConst(m_ui->codecLabels))
        l->setFixedWidth(labelWidth);
    // The open project is the default place to look up an input's source; setSlotLookup() can put
    // another function in its place.
    m_slotLookup = &IsoCorderSetup::projectSlot;
    initializeUi();
}

IsoCorderSetup::~IsoCorderSetup()
{
    // This frees the structure of pointers, not the widgets, which belong to the dialog and are
    // deleted by QWidget's destructor afterwards.
    delete m_ui;
}

void IsoCorderSetup::initializeUi()
{
    const QMap<int, QString>& containers = StreamingManager::containerTable();
    // The list follows the order written here, not the key order of the table. The container's bit
    // is kept as item data, and containerChange() reads it from there.
    for (int bit : {RecordingSetup::Mp4, RecordingSetup::Mov, RecordingSetup::Mkv, RecordingSetup::Avi})
        m_ui->containerList->addItem(containers.value(bit).toUpper(), bit);
    // Done before currentIndexChanged is connected, so choosing the default does not start the
    // codec cascade while the other lists are still empty.
    m_ui->containerList->setCurrentIndex(m_ui->containerList->findText(QStringLiteral("AVI")));
    m_ui->folder->setText(OutputFolders::defaultMoviesFolder());
    m_ui->splitTimeList->setEnabled(false);
    fillSplitTimes(m_ui->splitTimeList);
    connect(m_ui->containerList, qOverload<int>(&QComboBox::currentIndexChanged), this, &IsoCorderSetup::containerChange);
    connect(m_ui->browse, &QToolButton::clicked, this, &IsoCorderSetup::existingDirectory);
    connect(m_ui->namingEdit, &QToolButton::clicked, this, &IsoCorderSetup::showNamingEdit);
    connect(m_ui->folder, &QLineEdit::editingFinished, this, [this] {
        const QString typed = m_ui->folder->text().trimmed();
        // An emptied field is left empty. Other input is replaced by what absoluteFolder() makes
        // of it, with the default movies folder passed as the base.
        if (!typed.isEmpty())
            m_ui->folder->setText(OutputFolders::absoluteFolder(typed, OutputFolders::defaultMoviesFolder()));
    });
    m_ui->namingEdit->setToolTip(tr("Edit Naming"));

    fillKeyFrames(m_ui->keyFrameList);
    fillNvencPresets(m_ui->nvencPreset);
    fillAmfPresets(m_ui->amfPreset);
    fillX264Presets(m_ui->x264Preset);
    selectText(m_ui->x264Preset, QStringLiteral("ultrafast"));
    // The x264 profiles are filled once here, unlike those of the other encoders, which
    // codecChange() refills according to the chosen codec.
    fillH264Profiles(m_ui->x264Profile);
    fillX264Tunes(m_ui->x264Tune);
    fillChannels(m_ui->channelList);
    fillSampleRates(m_ui->sampleRateList, PresetMode::Recording);
    fillAudioBitrates(m_ui->audioBitrateList, PresetMode::Recording);
    // Connected after the fixed lists are filled. The two codec lists are still empty at this
    // point.
    connect(m_ui->videoCodecList, qOverload<int>(&QComboBox::currentIndexChanged), this, &IsoCorderSetup::codecChange);
    connect(m_ui->audioCodecList, qOverload<int>(&QComboBox::currentIndexChanged), this, &IsoCorderSetup::codecChange);
    m_ui->presetList->viewport()->setBackgroundRole(QPalette::Window);
    m_ui->presetList->viewport()->setAutoFillBackground(true);
    // The first run is made by hand, since the default container was chosen before the connection
    // existed. It fills the codec lists and, through codecChange(), everything that depends on
    // them.
    containerChange();
}

void IsoCorderSetup::reloadPresets() {}

// The codec's number is kept as item data. An empty list has no current data, so the answer is
// then 0.
int IsoCorderSetup::videoCode() const
{
    return m_ui->videoCodecList->currentData(Qt::UserRole).toInt();
}

int IsoCorderSetup::audioCode() const
{
    return m_ui->audioCodecList->currentData(Qt::UserRole).toInt();
}

// Rebuilds both codec lists for the chosen container and then lets codecChange() settle the
// controls that depend on them.
void IsoCorderSetup::containerChange()
{
    m_videoMask = StreamingManager::recordingVideoMask();
    m_audioMask = StreamingManager::recordingAudioMask();
    unsigned video = 0;
    unsigned audio = 0;
    // The masks are taken over only when containerMasks() succeeds; otherwise the previous ones
    // stay in force, which are 0 before the first success. containerAudioMask is a member because
    // codecChange() needs it again later.
    if (RecordingSetup::containerMasks(m_ui->containerList->currentData(Qt::UserRole).toInt(), video, audio)) {
        containerVideoMask = video;
        containerAudioMask = audio;
    }
    {
        // Without the blockers, clear() and the first addItem() would each run codecChange() on
        // half-filled lists. They end with this block, so later choices by the user send signals
        // again.
        const QSignalBlocker blockVideo(m_ui->videoCodecList);
        const QSignalBlocker blockAudio(m_ui->audioCodecList);
        m_ui->videoCodecList->clear();
        m_ui->audioCodecList->clear();
        const QMap<int, QString>& videoCodecs = StreamingManager::videoCodecTable();
        // Each key is a bit, and a codec is offered when both masks contain it. With masks 6 and
        // 12, key 4 is listed (4 & 6 and 4 & 12 are both 4), while key 2 is left out because 2 &
        // 12 is 0.
        for (auto it = videoCodecs.cbegin(); it != videoCodecs.cend(); ++it)
            if ((unsigned(it.key()) & m_videoMask) && (unsigned(it.key()) & containerVideoMask))
                m_ui->videoCodecList->addItem(it.value(), it.key());
        const QMap<int, QString>& audioCodecs = StreamingManager::audioCodecTable();
        for (auto it = audioCodecs.cbegin(); it != audioCodecs.cend(); ++it)
            if ((unsigned(it.key()) & m_audioMask) && (unsigned(it.key()) & containerAudioMask))
                m_ui->audioCodecList->addItem(it.value(), it.key());
    }
    // Called directly because the signals were blocked. sender() is then the container list, or
    // null during construction, so codecChange() treats the call as a change of video codec.
    codecChange();
}

// Refills the bit-rate list for the current video codec, which discards the rate chosen before.
void IsoCorderSetup::rebuildVideoBitrate()
{
    const int code = videoCode();
    CodecOptions::rebuildVideoBitrate(m_ui->videoBitrateList, m_ui->videoBitrateLabel, code, PresetMode::Recording);
    // The lists for these two codecs are kept as built, without the limit and the default below.
    // For ProRes the entries stand for qualities, not rates.
    if (code == Mjpeg || code == ProRes)
        return;
    // Per-input recordings offer the rates up to 20000 kbit/s, 8000 by default.
    QComboBox* list = m_ui->videoBitrateList;
    // Runs backwards because removing an entry shifts those after it; going forwards would skip
    // the neighbour of each removed one. An entry of 20000 stays and 25000 goes, while text that
    // is not a number counts as 0 and stays.
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->itemText(i).toInt() > 20000)
            list->removeItem(i);
    // If 8000 is not among the entries, the current one is kept.
    selectText(list, QStringLiteral("8000"));
}

// Brings every control that depends on the codecs into line. It serves as the slot of both codec
// lists and is also called by containerChange(), and sender() tells these cases apart.
void IsoCorderSetup::codecChange()
{
    // A change of the audio codec alone keeps the video bit-rate field as it is.
    const bool videoChanged = sender() != m_ui->audioCodecList;
    const int v = videoCode();
    if (videoChanged)
        rebuildVideoBitrate();
    const QMap<int, QString>& audioCodecs = StreamingManager::audioCodecTable();
    QComboBox* audio = m_ui->audioCodecList;
    if (videoChanged) {
        // Refilling the audio list would otherwise call this method again from within itself.
        const QSignalBlocker block(audio);
        const QString remembered = audio->currentText();
        audio->clear();
        for (auto it = audioCodecs.cbegin(); it != audioCodecs.cend(); ++it) {
            const bool pcm = it.key() == Pcm;
            // Intra-only video is paired with PCM alone. Other video gets the audio codecs whose
            // bit is in the container's mask, with PCM left out.
            if (isIntraOnly(v) ? pcm : (!pcm && (unsigned(it.key()) & containerAudioMask)))
                audio->addItem(it.value(), it.key());
        }
        // The audio codec chosen before is kept if it is still on offer. Otherwise the first entry
        // is taken, or -1 for an empty list.
        const int index = audio->findText(remembered);
        audio->setCurrentIndex(index >= 0 ? index : (audio->count() > 0 ? 0 : -1));
    }
    // Every frame of an intra-only codec is a key frame, so an interval has no meaning there.
    m_ui->videoKeyframeContainer->setVisible(!isIntraOnly(v));
    if (isNvenc(v)) {
        // Profile and B-frames are refilled only for a new video codec, so switching the audio
        // codec does not reset what the user picked here.
        if (videoChanged) {
            m_ui->nvencProfile->clear();
            if (v == NvencH264)
                fillH264Profiles(m_ui->nvencProfile);
            else
                m_ui->nvencProfile->addItem(QStringLiteral("main"), 77);
            fillBframes(m_ui->nvencBframes, v);
        }
        m_ui->presetStacked->setCurrentWidget(m_ui->nvenc);
        m_ui->presetStacked->show();
    } else if (isAmf(v)) {
        if (videoChanged) {
            m_ui->amfProfile->clear();
            if (v == AmfH264)
                fillH264Profiles(m_ui->amfProfile);
            else
                m_ui->amfProfile->addItem(QStringLiteral("high"), 100);
        }
        m_ui->presetStacked->setCurrentWidget(m_ui->amf);
        m_ui->presetStacked->show();
    } else if (isX264(v)) {
        // Nothing is refilled for x264, whose lists do not depend on the choice and were filled at
        // the start.
        m_ui->presetStacked->setCurrentWidget(m_ui->x264);
        m_ui->presetStacked->show();
    } else {
        // The remaining codecs have no option page, so the whole stack is hidden instead of
        // showing the last encoder's page.
        m_ui->presetStacked->hide();
    }
    // This runs on every path, including after the silent refill above, so the row always matches
    // the audio codec now selected.
    m_ui->audioBitrateContainer->setVisible(audioCode() != Pcm);
}

// Builds a preset from the controls as they stand, saved or not. Only the fields that apply to the
// chosen codec are set, and the others keep what CodecPreset starts with. presetToUi() is the way
// back.
CodecPreset IsoCorderSetup::codecPreset() const
{
    CodecPreset preset;
    CodecModel::VideoCodec& v = *preset.videoCodec();
    const int code = videoCode();
    v.enabled = true;
    v.codec = m_ui->videoCodecList->currentText();
    // The rate is taken from the visible text, not from item data. Text that is not a whole number
    // gives 0.
    const int typed = m_ui->videoBitrateList->currentText().toInt();
    if (code == ProRes) {
        v.keyFrame = 0;
        v.bitRate = 0;
        // For ProRes the bit-rate list holds qualities, with the number stored as item data, so
        // the rate itself is written as 0.
        v.quality = m_ui->videoBitrateList->currentData(Qt::UserRole).toInt();
    } else if (code == Mjpeg) {
        v.keyFrame = 0;
        v.bitRate = typed;
        v.quality = 0;
    } else {
        v.keyFrame = m_ui->keyFrameList->currentData(Qt::UserRole).toInt();
        v.bitRate = typed;
        if (isNvenc(code)) {
            // The preset is stored as item data for NVENC and AMF but as the visible text for
            // x264. presetToUi() makes the same distinction, and the two must change together.
            v.preset = m_ui->nvencPreset->currentData(Qt::UserRole).toString();
            v.profile = m_ui->nvencProfile->currentData(Qt::UserRole).toInt();
            v.bFrames = m_ui->nvencBframes->currentText().toInt();
        } else if (isAmf(code)) {
            v.preset = m_ui->amfPreset->currentData(Qt::UserRole).toString();
            v.profile = m_ui->amfProfile->currentData(Qt::UserRole).toInt();
        } else if (isX264(code)) {
            v.preset = m_ui->x264Preset->currentText();
            v.profile = m_ui->x264Profile->currentData(Qt::UserRole).toInt();
            v.tune = m_ui->x264Tune->currentText();
        }
    }
    CodecModel::AudioCodec& a = *preset.audioCodec();
    a.enabled = true;
    a.codec = m_ui->audioCodecList->currentText();
    a.channels = m_ui->channelList->currentData(Qt::UserRole).toInt();
    a.sampleRate = m_ui->sampleRateList->currentData(Qt::UserRole).toInt();
    a.bitsPerSample = 16;
    // Intra-only video goes with PCM, whose rate follows from sample rate, channels and sample
    // size, so none is stored.
    a.bitRate = isIntraOnly(code) ? 0 : m_ui->audioBitrateList->currentData(Qt::UserRole).toInt();
    preset.streaming()->enabled = false;
    preset.local()->enabled = true;
    *preset.container() = m_ui->containerList->currentText().toLower();
    preset.local()->path = m_ui->folder->text();
    preset.local()->fileTag = m_ui->fileTag->text();
    // The split time is written only when the box is ticked. In return, presetToUi() ticks the box
    // for a time above 0.
    if (m_ui->splitFile->isChecked())
        preset.local()->splitTime = m_ui->splitTimeList->currentData(Qt::UserRole).toInt();
    return preset;
}

// Loads a preset into the controls. The order is essential: container, then video codec, then
// audio codec, then the details, since each of the first two choices rebuilds the lists that
// follow. It also needs the combo boxes' signals active, because the rebuilding is done by the
// connected slots.
void IsoCorderSetup::presetToUi(CodecPreset* preset)
{
    const CodecModel::VideoCodec& v = *preset->videoCodec();
    const CodecModel::AudioCodec& a = *preset->audioCodec();
    const CodecModel::Local& local = *preset->local();
    // An empty folder or pattern in the preset leaves the field's present text alone.
    if (!local.path.isEmpty())
        m_ui->folder->setText(local.path);
    if (!local.fileTag.isEmpty())
        m_ui->fileTag->setText(local.fileTag);
    // Presets hold the container in lower case and the list shows it in upper case, so "mkv" is
    // looked up as "MKV".
    selectText(m_ui->containerList, preset->container()->toUpper());
    m_ui->splitFile->setChecked(local.splitTime > 0);
    selectData(m_ui->splitTimeList, local.splitTime);
    selectText(m_ui->videoCodecList, v.codec);
    // Must follow the video codec, whose change refills the audio list and could replace a choice
    // made earlier.
    selectText(m_ui->audioCodecList, a.codec);
    // The entry is found by its text: a keyFrame of 2 looks for "2 sec".
    selectText(m_ui->keyFrameList, QStringLiteral("%1 sec").arg(v.keyFrame));
    // ProRes is restored by quality name. The clamp keeps the index within the names, so a stored
    // quality of 7 selects entry 3 and -1 selects entry 0.
    if (v.codec == QLatin1String("Apple ProRes"))
        selectText(m_ui->videoBitrateList, QualityNames[std::clamp(v.quality, 0, 3)]);
    else
        m_ui->videoBitrateList->setCurrentText(QString::number(v.bitRate));
    // Read back from the list instead of from the preset: if the wanted codec is not on offer, the
    // options below go to the encoder page that is really in use.
    const int code = videoCode();
    if (isNvenc(code)) {
        selectData(m_ui->nvencPreset, v.preset);
        selectData(m_ui->nvencProfile, v.profile);
        selectText(m_ui->nvencBframes, QString::number(v.bFrames));
    } else if (isAmf(code)) {
        selectData(m_ui->amfPreset, v.preset);
        selectData(m_ui->amfProfile, v.profile);
    } else if (isX264(code)) {
        selectText(m_ui->x264Preset, v.preset);
        selectText(m_ui->x264Tune, v.tune);
        selectData(m_ui->x264Profile, v.profile);
    }
    // Any channel count other than 2 is shown as Mono.
    selectText(m_ui->channelList, a.channels == 2 ? QStringLiteral("Stereo") : QStringLiteral("Mono"));
    selectText(m_ui->sampleRateList, QStringLiteral("%1 kHz").arg(CodecManager::sampleRateTokHz(a.sampleRate)));
    selectData(m_ui->audioBitrateList, a.bitRate);
}

QJsonObject IsoCorderSetup::jsonFromCodec(const CodecPreset& preset)
{
    QJsonObject o;
    RecordingJson::writeCodec(o, preset);
    return o;
}

CodecPreset IsoCorderSetup::codecFromJson(const QJsonObject& o)
{
    CodecPreset preset;
    RecordingJson::readCodec(o, preset);
    return preset;
}

// Reads the stored codec settings into the controls and selects the stored inputs among the rows
// now listed. It adds no rows, so a stored input without a matching row is passed over.
void IsoCorderSetup::loadSetting()
{
    if (!m_output)
        return;
    // A missing key gives an empty object, so a project that never stored these settings needs no
    // separate test.
    const QJsonObject iso = m_output->jsonObject().value(QStringLiteral("ISOCORDER")).toObject();
    const QJsonObject codec = iso.value(QStringLiteral("CODEC")).toObject();
    // Without stored codec settings, both the controls and the row selection stay as they are.
    if (codec.isEmpty())
        return;
    CodecPreset preset = codecFromJson(codec);
    presetToUi(&preset);
    const QSignalBlocker block(m_ui->presetList);
    m_ui->presetList->clearSelection();
    for (const QJsonValue& value : iso.value(QStringLiteral("SOURCES")).toArray()) {
        const QString source = value.toObject().value(QStringLiteral("SOURCE")).toString();
        const QString device = value.toObject().value(QStringLiteral("DEVICE")).toString();
        for (int i = 0; i < m_ui->presetList->count(); ++i) {
            QListWidgetItem* item = m_ui->presetList->item(i);
            auto* rowItem = qobject_cast<IsoSourceItem*>(m_ui->presetList->itemWidget(item));
            // Both names must match. If "CAM 2" was stored with one device and now shows another,
            // the row stays unselected, so a recording does not silently move to a different
            // source.
            if (rowItem && rowItem->cameraName() == source && rowItem->deviceName() == device) {
                item->setSelected(true);
                break;
            }
        }
    }
}

// Writes the codec settings and the selected rows in one object. Rows are stored by their two
// visible names, since pointers mean nothing in a later session and loadSetting() compares exactly
// these texts.
void IsoCorderSetup::saveSetting()
{
    if (!m_output)
        return;
    QJsonArray sources;
    for (QListWidgetItem* item : m_ui->presetList->selectedItems())
        if (auto* rowItem = qobject_cast<IsoSourceItem*>(m_ui->presetList->itemWidget(item))) {
            QJsonObject source;
            source.insert(QStringLiteral("SOURCE"), rowItem->cameraName());
            source.insert(QStringLiteral("DEVICE"), rowItem->deviceName());
            sources.append(source);
        }
    QJsonObject iso;
    iso.insert(QStringLiteral("CODEC"), jsonFromCodec(codecPreset()));
    iso.insert(QStringLiteral("SOURCES"), sources);
    m_output->write(QStringLiteral("ISOCORDER"), iso);
}

// Tests the selection alone. Whether the selected inputs still hold their sources is decided by
// sources(), which may answer fewer rows or none.
bool IsoCorderSetup::validCheck() const
{
    return !m_ui->presetList->selectedItems().isEmpty();
}

// Turns a row's name back into its slot and asks what that slot holds now. The answer is null for
// a name not of the "CAM n" form.
Media* IsoCorderSetup::currentSource(const QString& name) const
{
    const int slot = cameraSlot(name);
    // The lookup is tested as well because calling an empty std::function throws.
    if (slot < 0 || !m_slotLookup)
        return nullptr;
    return m_slotLookup(slot);
}

QList<Media*> IsoCorderSetup::sources() const
{
    QList<Media*> list;
    // The row's stored pointer is merely compared with the slot's present source and never
    // followed here, as the object behind it may be gone.
    for (QListWidgetItem* item : m_ui->presetList->selectedItems()) {
        auto* rowItem = qobject_cast<IsoSourceItem*>(m_ui->presetList->itemWidget(item));
        // The row's source is handed out only while its input still holds it.
        if (rowItem && rowItem->media() && currentSource(rowItem->cameraName()) == rowItem->media())
            list.append(rowItem->media());
    }
    return list;
}

// Replaces all rows. The map is sorted by name as text, so "CAM 10" comes before "CAM 2".
void IsoCorderSetup::setSources(const QMap<QString, Media*>& sources)
{
    const QSignalBlocker block(m_ui->presetList);
    m_offered = sources;
    // Clearing deletes the old items with their row widgets, and the selection goes with them.
    // exec() restores it from the stored settings.
    m_ui->presetList->clear();
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        auto* item = new QListWidgetItem;
        auto* rowItem = new IsoSourceItem;
        rowItem->setSource(it.key(), it.value());
        // The item must be in the list before it can be given a widget; from then on the list owns
        // both.
        m_ui->presetList->addItem(item);
        m_ui->presetList->setItemWidget(item, rowItem);
        // The item has no text of its own to measure, so its size is taken from the row widget.
        item->setSizeHint(rowItem->size());
    }
}

Media* IsoCorderSetup::projectSlot(int slot)
{
    ProjectManager* project = ProjectManager::instance();
    // The project manager answers the input slot; the source is what the slot holds now.
    auto* group = project ? dynamic_cast<MediaGroup*>(project->media(LayoutType::Cam, slot)) : nullptr;
    // An input that is missing or is not a MediaGroup counts as holding no source.
    return group ? group->media() : nullptr;
}

void IsoCorderSetup::choose(const QList<Media*>& sources, const CodecPreset& preset)
{
    const QSignalBlocker block(m_ui->presetList);
    m_ui->presetList->clearSelection();
    for (Media* source : sources)
        for (int i = 0; i < m_ui->presetList->count(); ++i) {
            QListWidgetItem* item = m_ui->presetList->item(i);
            auto* rowItem = qobject_cast<IsoSourceItem*>(m_ui->presetList->itemWidget(item));
            // Rows already selected are skipped, so a source named twice can select two rows that
            // hold it. With one such row, the second mention finds nothing and is ignored.
            if (rowItem && rowItem->media() == source && !item->isSelected()) {
                item->setSelected(true);
                break;
            }
        }
    // presetToUi() takes a pointer to a preset that is not const, hence the copy.
    CodecPreset copy = preset;
    presetToUi(&copy);
}

QMap<QString, Media*> IsoCorderSetup::cameraSources(int cameraCount, const SlotLookup& lookup)
{
    QMap<QString, Media*> map;
    QList<Media*> listed;
    for (int slot = 0; slot < cameraCount; ++slot) {
        // An empty lookup makes every slot count as empty, so the map comes back empty too.
        Media* media = lookup ? lookup(slot) : nullptr;
        // Slots are visited in rising order, so the first input to show a source keeps it. If
        // slots 0 and 2 hold the same one, the map has "CAM 1" and no "CAM 3".
        if (!media || !media->isSupportRecording() || listed.contains(media))
            continue;
        listed.append(media);
        // Slot 2 becomes "CAM 3". cameraSlot() reverses this, so the two must keep the same
        // format.
        map.insert(QStringLiteral("CAM %1").arg(slot + 1), media);
    }
    return map;
}

// Loading takes place here and not in the constructor, so each run starts from the project's
// present settings and the rows set by then. Opening the dialog with show() would skip it.
int IsoCorderSetup::exec()
{
    loadSetting();
    return QDialog::exec();
}

// Saves first, so the settings are already in the project when exec() returns or a slot of
// accepted() runs.
void IsoCorderSetup::accept()
{
    saveSetting();
    QDialog::accept();
}

// The dialog object outlives its run and codecPreset() reads the controls, so edits that were
// cancelled have to be overwritten with the stored values.
void IsoCorderSetup::reject()
{
    loadSetting();
    QDialog::reject();
}

void IsoCorderSetup::existingDirectory()
{
    const QString folder = chooseOutputFolder(this, tr("Open Directory"), OutputFolders::defaultMoviesFolder());
    // An empty answer means that no folder was chosen, and the present one is kept.
    if (!folder.isEmpty())
        m_ui->folder->setText(folder);
}

// Gives the naming dialog a temporary preset with just the container, folder and pattern. Only the
// pattern is copied back, and only on acceptance, so cancelling changes nothing.
void IsoCorderSetup::showNamingEdit()
{
    CodecPreset preset;
    *preset.container() = m_ui->containerList->currentText().toLower();
    preset.local()->enabled = true;
    preset.local()->path = m_ui->folder->text();
    preset.local()->fileTag = m_ui->fileTag->text();
    preset.streaming()->enabled = false;
    FileNamingDialog dialog(this, &preset, nullptr);
    if (dialog.exec() == QDialog::Accepted)
        m_ui->fileTag->setText(dialog.fileTag());
}

// Handled on hiding, so it covers every way the dialog can leave the screen: Ok, Cancel, the close
// button or a call to hide().
void IsoCorderSetup::hideEvent(QHideEvent* event)
{
    closeActivePopup();
    QDialog::hideEvent(event);
}
