/*
 * Runs the recording setup dialog, whose list rows are the recordings to make. Most of the form's
 * signals meet in updatePreset(), which tells them apart by sender: choosing a row loads its entry
 * into the form, while + and - change the list and then write it to the document. Editing the form
 * alone changes no row; entryFromForm() makes an entry from the fields and applyEntry() shows one
 * in them. The document's "RECORDING" array is read at construction and by reloadPresets().
 */
#include "app/outputs/RecordingSetup.h"

#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/FileNamingDialog.h"
#include "app/outputs/OutputFolders.h"
#include "app/outputs/RecordingJson.h"
#include "app/outputs/StreamingManager.h"
#include "libencoder/core/PresetCheck.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

using RecordingJson::integer;
using RecordingJson::text;

RecordingSetup::RecordingSetup(QWidget* parent, OutputInterface* output)
    : QDialog(parent, (Qt::Dialog | Qt::WindowCloseButtonHint) & ~Qt::WindowContextHelpButtonHint),
      m_ui(new Ui_RecordingForm), m_output(output)
{
    m_ui->setupUi(this, Ui_RecordingForm::Kind::Recording);
    m_ui->finishButtons(this);
    initializeUi();
}

// The form is a plain object outside Qt's parent chain, so it is deleted here; its widgets belong
// to the dialog.
RecordingSetup::~RecordingSetup()
{
    delete m_ui;
}

// Gives the codecs offered for a container as bit masks; false leaves both masks untouched. Mov
// and Mkv start from the recording mask and drop bits: 1408 is 1024 + 256 + 128, so Mov loses bits
// 7, 8 and 10, and 5632 is 4096 + 1024 + 512, so Mkv loses bits 9, 10 and 12.
bool RecordingSetup::containerMasks(int bit, unsigned& videoMask, unsigned& audioMask)
{
    const unsigned recording = StreamingManager::recordingVideoMask();
    switch (bit) {
    case Mp4: videoMask = 24703; audioMask = 1; return true;
    case Mov: videoMask = recording & ~1408u; audioMask = 19; return true;
    case Mkv: videoMask = recording & ~5632u; audioMask = 19; return true;
    case Avi: videoMask = 2048; audioMask = 16; return true;
    default: return false;
    }
}

void RecordingSetup::initializeUi()
{
    const QMap<int, QString>& containers = StreamingManager::containerTable();
    for (int bit : {Mp4, Mov, Mkv, Avi})
        m_ui->containerList->addItem(containers.value(bit).toUpper(), bit);
    m_ui->containerList->setCurrentIndex(0);
    fillRecordingSources(m_ui->sourceList);
    m_ui->encoderList->initialize(PresetMode::Recording, StreamingManager::recordingVideoMask(),
                                  StreamingManager::recordingAudioMask());
    m_ui->folder->setText(OutputFolders::defaultMoviesFolder());
    m_ui->splitTimeList->setEnabled(false);
    fillSplitTimes(m_ui->splitTimeList);

    // Connected after the lists are filled, so filling them does not call updatePreset(). Hence
    // the codecs of the first container are built by hand below, and loadSetting() comes last
    // because choosing its first row must reach updatePreset() to fill the form.
    m_ui->connectTo(this, OutputFolders::defaultMoviesFolder());
    connect(m_ui->encoderList, &EncoderListWidget::presetChanged, this, &RecordingSetup::updatePreset);
    buildCodecs();
    loadSetting();
}

void RecordingSetup::buildCodecs()
{
    unsigned video = 0;
    unsigned audio = 0;
    if (containerMasks(m_ui->containerList->currentData(Qt::UserRole).toInt(), video, audio))
        m_ui->encoderList->buildCodecs(video, audio);
}

void RecordingSetup::reloadPresets()
{
    m_ui->presetName->clear();
    loadSetting();
}

QList<CodecPreset> RecordingSetup::codecPresets() const
{
    return m_ui->entries<CodecPreset>();
}

// Replaces the rows without writing the document; saveSetting() does that.
void RecordingSetup::setCodecPresets(const QList<CodecPreset>& presets)
{
    m_ui->setEntries(presets);
}

CodecPreset RecordingSetup::entryFromForm(const QString& name) const
{
    CodecPreset entry = m_ui->encoderList->codecPreset();
    entry.presetName = name;
    entry.videoSource = m_ui->sourceList->currentData(Qt::UserRole).toInt();
    *entry.container() = m_ui->containerList->currentText().toLower();
    entry.local()->enabled = true;
    entry.local()->path = m_ui->folderText(OutputFolders::defaultMoviesFolder());
    entry.local()->fileTag = m_ui->fileTag->text();
    if (m_ui->splitFile->isChecked())
        entry.local()->splitTime = m_ui->splitTimeList->currentData(Qt::UserRole).toInt();
    entry.streaming()->enabled = false;
    return entry;
}

void RecordingSetup::updatePreset()
{
    QObject* from = sender();
    if (from == m_ui->containerList) {
        buildCodecs();
    } else if (from == m_ui->addPreset) {
        addEntry();
    } else if (from == m_ui->removePreset) {
        removeEntry();
    } else if (from == m_ui->presetList) {
        // A change of row and a double click both come here, so double-clicking the current row
        // loads its stored values again over edits in the form.
        CodecPreset entry;
        const bool chosen = m_ui->currentEntry(entry);
        if (chosen)
            applyEntry(entry, false);
        m_ui->removePreset->setEnabled(chosen);
    } else if (from == m_ui->encoderList) {
        m_ui->addPreset->setEnabled(m_ui->encoderList->codecCount() != 0);
    }
}

void RecordingSetup::addEntry()
{
    // a codec preset the encoder cannot open is turned down here, not when recording starts
    const QString problem = PresetCheck::videoProblem(entryFromForm(m_ui->typedName()));
    if (!problem.isEmpty()) {
        QMessageBoxEx::warning(this, tr("Recording"), tr("This codec preset cannot be used for recording: %1.").arg(problem));
        return;
    }
    // Builds the entry again under its numbered name and chooses its row, which calls
    // updatePreset() and loads the entry back into the form before the list is saved.
    m_ui->addFormEntry([this](const QString& name) { return entryFromForm(name); });
    saveSetting();
}

void RecordingSetup::removeEntry()
{
    if (m_ui->removeChosenEntry(this))
        saveSetting();
}

// With whole false an empty folder or file-name pattern leaves its field as it is; with whole true
// it clears the field.
void RecordingSetup::applyEntry(const CodecPreset& stored, bool whole)
{
    CodecPreset entry = stored;
    const CodecModel::Local& local = *entry.local();
    if (whole || !local.path.isEmpty())
        m_ui->folder->setText(local.path);
    if (whole || !local.fileTag.isEmpty())
        m_ui->fileTag->setText(local.fileTag);
    const int container = m_ui->containerList->findText(entry.container()->toUpper());
    // The container goes first: a changed index makes updatePreset() rebuild the codec list, so
    // presetToUi() then works on the codecs of that container.
    if (container >= 0)
        m_ui->containerList->setCurrentIndex(container);
    m_ui->encoderList->presetToUi(&entry);
    const int sources = m_ui->sourceList->count();
    m_ui->sourceList->setCurrentIndex(!whole && entry.videoSource >= sources ? entry.videoSource - 1 : entry.videoSource);
    // A stored 1800 ticks the box, which enables the time list, and chooses "30 minutes"; 0
    // unticks it and finds no row, so the list keeps its time.
    m_ui->splitFile->setChecked(local.splitTime > 0);
    const int split = m_ui->splitTimeList->findData(local.splitTime);
    if (split >= 0)
        m_ui->splitTimeList->setCurrentIndex(split);
}

void RecordingSetup::existingDirectory()
{
    m_ui->pickFolder(this, tr("Open Directory"), OutputFolders::defaultMoviesFolder());
}

void RecordingSetup::showNamingEdit()
{
    // The naming dialog works on a temporary preset, and an accepted pattern goes to the field
    // alone, so stored rows stay as they are.
    CodecPreset preset = entryFromForm(m_ui->typedName());
    FileNamingDialog dialog(this, &preset, nullptr);
    if (dialog.exec() == QDialog::Accepted)
        m_ui->fileTag->setText(dialog.fileTag());
}

void RecordingSetup::showEvent(QShowEvent* event)
{
    // The codec list is rebuilt before the chosen entry is applied to it. Edits left in the form
    // give way to that entry.
    m_ui->encoderList->buildCodecs();
    CodecPreset entry;
    if (m_ui->currentEntry(entry))
        applyEntry(entry, true);
    QDialog::showEvent(event);
}

void RecordingSetup::hideEvent(QHideEvent* event)
{
    closeActivePopup();
    QDialog::hideEvent(event);
}

// Adds 7 keys to the 17 of writeCodec(); entryFromJson() must read the same names, since a missed
// key falls back to a default without notice.
QJsonObject RecordingSetup::jsonFromEntry(const CodecPreset& entry)
{
    const CodecModel::VideoCodec& v = *entry.videoCodec();
    QJsonObject o;
    RecordingJson::writeCodec(o, entry);
    o.insert(QStringLiteral("VideoWidth"), v.width);
    o.insert(QStringLiteral("VideoHeight"), v.height);
    o.insert(QStringLiteral("VideoFrameRate"), v.frameRate);
    o.insert(QStringLiteral("VideoField"), v.field);
    o.insert(QStringLiteral("AudioEnabled"), entry.audioCodec()->enabled);
    o.insert(QStringLiteral("PresetName"), entry.presetName);
    o.insert(QStringLiteral("VideoSource"), entry.videoSource);
    return o;
}

CodecPreset RecordingSetup::entryFromJson(const QJsonObject& o)
{
    CodecPreset entry;
    RecordingJson::readCodec(o, entry);
    CodecModel::VideoCodec& v = *entry.videoCodec();
    v.width = integer(o, "VideoWidth");
    v.height = integer(o, "VideoHeight");
    // Read as a double because integer() would turn 29.97 into 0.
    const QJsonValue rate = o.value(QStringLiteral("VideoFrameRate"));
    v.frameRate = rate.isDouble() ? rate.toDouble() : 0.0;
    v.field = integer(o, "VideoField");
    // A missing or non-boolean value counts as true, so an entry stored without the key has its
    // audio enabled.
    const QJsonValue audio = o.value(QStringLiteral("AudioEnabled"));
    entry.audioCodec()->enabled = audio.isBool() ? audio.toBool() : true;
    entry.presetName = text(o, "PresetName");
    entry.videoSource = integer(o, "VideoSource");
    return entry;
}

void RecordingSetup::loadSetting()
{
    if (!m_ui->readEntries(m_output, QStringLiteral("RECORDING"), &entryFromJson))
        return;
    // Choosing row 0 calls updatePreset(), which fills the form and enables the - button.
    if (m_ui->presetList->count() > 0)
        m_ui->presetList->setCurrentRow(0);
}

void RecordingSetup::saveSetting()
{
    m_ui->rewriteEntries(m_output, QStringLiteral("RECORDING"), &jsonFromEntry);
}
