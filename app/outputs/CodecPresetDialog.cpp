/*
 * Shows a codec preset as controls and builds a new preset from them. Construction fills the
 * lists, connects them, fits the controls to the selected codec and then loads the preset, if
 * there is one. After that a change of video codec rebuilds the bit-rate field, the sound codecs,
 * the encoder options and the frame rates, and a change of size rebuilds the frame rates. The
 * picture size lives in the item data of the selected size row, where the custom width and height
 * are written too.
 */
#include "app/outputs/CodecPresetDialog.h"

#include "app/outputs/CodecManager.h"
#include "app/outputs/CodecOptions.h"
#include "app/outputs/ProjectFormat.h"
#include "app/outputs/StreamingManager.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/util/Utility.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>

using namespace CodecOptions;

// The masks must be set before initializeUi, which filters the codecs by them. The preset may be
// null; it is read during construction and no pointer to it is kept.
CodecPresetDialog::CodecPresetDialog(QWidget* parent, PresetMode mode, CodecPreset* preset, unsigned videoMask,
                                     unsigned audioMask, unsigned containerVideoMask, unsigned containerAudioMask)
    : QDialog(parent),
      m_videoMask(videoMask),
      m_audioMask(audioMask),
      m_containerVideoMask(containerVideoMask),
      m_containerAudioMask(containerAudioMask),
      m_mode(mode)
{
    m_ui.setupUi(this);
    m_ui.buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_ui.buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));

    const QList<QLabel*> labels{m_ui.videoCodecLabel,   m_ui.videoSizeLabel,   m_ui.frameRateLabel,
                                m_ui.keyFrameLabel,     m_ui.videoBitrateLabel, m_ui.audioCodecLabel,
                                m_ui.channelLabel,      m_ui.sampleRateLabel,  m_ui.audioBitrateLabel};
    QStringList texts;
    for (QLabel* label : labels)
        texts << label->text();
    // Measured once, from the texts the form sets; the later switch of the bit-rate label to
    // "Quality:" leaves the width alone, so the controls stay lined up.
    const int width = Utility::maxTextLength(font(), texts);
    for (QLabel* label : labels)
        label->setFixedWidth(width);

    // A sheet belongs to its parent window: modal to that window only.
    setWindowModality(Qt::WindowModal);

    initializeUi(mode, preset);
    adjustSize();
}

CodecPresetDialog::~CodecPresetDialog() = default;

void CodecPresetDialog::accept()
{
    QDialog::accept();
}

void CodecPresetDialog::reject()
{
    QDialog::reject();
}

double CodecPresetDialog::projectRate() const
{
    return ProjectFormat::pictureRate();
}

SizeDefinition CodecPresetDialog::currentSize() const
{
    return m_ui.videoSizeList->currentData(Qt::UserRole).value<SizeDefinition>();
}

int CodecPresetDialog::videoCode() const
{
    return m_ui.videoCodecList->currentData(Qt::UserRole).toInt();
}

int CodecPresetDialog::audioCode() const
{
    return m_ui.audioCodecList->currentData(Qt::UserRole).toInt();
}

void CodecPresetDialog::initializeUi(PresetMode mode, CodecPreset* preset)
{
    const QMap<int, QString>& videoCodecs = StreamingManager::videoCodecTable();
    for (auto it = videoCodecs.cbegin(); it != videoCodecs.cend(); ++it) {
        const unsigned code = static_cast<unsigned>(it.key());
        // The code is tested as a bit and must be in both masks: with a mode mask of 66 (64 + 2)
        // and a container mask of 64, code 64 is listed and code 2 is not.
        if ((code & m_videoMask) && (code & m_containerVideoMask))
            m_ui.videoCodecList->addItem(it.value(), it.key());
    }
    const QMap<int, QString>& audioCodecs = StreamingManager::audioCodecTable();
    for (auto it = audioCodecs.cbegin(); it != audioCodecs.cend(); ++it) {
        const unsigned code = static_cast<unsigned>(it.key());
        if ((code & m_audioMask) && (code & m_containerAudioMask))
            m_ui.audioCodecList->addItem(it.value(), it.key());
    }

    const ProjectPreset project = ProjectFormat::currentProject();
    const QSize projectSize(project.videoOutput()->width, project.videoOutput()->height);
    fillFrameSizes(m_ui.videoSizeList, projectSize);
    // A stored preset brings its own size in presetToUi. The size is selected before reloadFps,
    // which takes the rates from the selected row.
    if (!preset)
        reloadSize(projectSize);
    reloadFps(currentSize(), projectRate(), false);

    fillKeyFrames(m_ui.keyFrameList);
    fillNvencPresets(m_ui.nvencPreset);
    fillAmfPresets(m_ui.amfPreset);
    fillX264Presets(m_ui.x264Preset);
    fillH264Profiles(m_ui.x264Profile);
    fillX264Tunes(m_ui.x264Tune);
    fillChannels(m_ui.channelList);
    fillSampleRates(m_ui.sampleRateList, mode);
    fillAudioBitrates(m_ui.audioBitrateList, mode);

    // Connected after the lists are filled, so that filling them does not run the handlers on
    // half-built controls.
    connect(m_ui.videoCodecList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CodecPresetDialog::currentIndexChange);
    connect(m_ui.audioCodecList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CodecPresetDialog::currentIndexChange);
    // Another encoder may keep other rates: the chosen one stays where the new list has it.
    connect(m_ui.videoCodecList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        reloadFps(currentSize(), m_ui.frameRateList->currentData(RateRole).toDouble(),
                  m_ui.frameRateList->currentData(InterlacedRole).toBool());
    });
    connect(m_ui.videoSizeList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { videoSizeChange(m_ui.videoSizeList->itemText(index)); });
    connect(m_ui.customWidth, QOverload<int>::of(&QSpinBox::valueChanged), this, &CodecPresetDialog::customSizeChange);
    connect(m_ui.customHeight, QOverload<int>::of(&QSpinBox::valueChanged), this, &CodecPresetDialog::customSizeChange);

    // Called by hand because no signal has reached it yet, and before presetToUi: a preset whose
    // codecs are already selected causes no index change, and its bit rate and profile would be
    // looked up in lists not yet filled.
    visibleCheck();
    if (preset)
        presetToUi(preset);
}

void CodecPresetDialog::reloadSize(const QSize& size)
{
    QComboBox* list = m_ui.videoSizeList;
    for (int i = 0; i < list->count(); ++i) {
        const QVariant data = list->itemData(i, Qt::UserRole);
        if (!data.canConvert<SizeDefinition>())
            continue;
        const SizeDefinition row = data.value<SizeDefinition>();
        if (row.size != size)
            continue;
        list->setCurrentIndex(i);
        // During initializeUi the size list is not connected, so videoSizeChange does not hide the
        // custom fields; this does.
        if (row.name != QLatin1String("CUSTOM"))
            m_ui.customSizeContainer->hide();
        // Once connected, each box that changes runs customSizeChange, which writes both boxes
        // into the selected row. Going from 1280x720 to 1920x1080, the row holds 1920x720 after
        // this line and 1920x1080 after the next, so both boxes must be set even for a listed
        // size.
        m_ui.customWidth->setValue(size.width());
        m_ui.customHeight->setValue(size.height());
        return;
    }
    // No row has this size, so the boxes carry it. Boxes that already show it emit no signal and
    // leave the CUSTOM row as it was, which is why presetToUi calls customSizeChange itself
    // afterwards.
    const int custom = list->findText(QStringLiteral("CUSTOM"));
    if (custom >= 0)
        list->setCurrentIndex(custom);
    m_ui.customWidth->setValue(size.width());
    m_ui.customHeight->setValue(size.height());
}

bool CodecPresetDialog::ratesFollowProject() const
{
    // Without a project rate above 0 there is nothing to follow, and the rates of the size are
    // offered instead.
    return followsProjectRate(m_ui.videoCodecList->currentText()) && projectRate() > 0;
}

void CodecPresetDialog::reloadFps(const SizeDefinition& size, double rate, bool interlaced)
{
    const ProjectPreset project = ProjectFormat::currentProject();
    const QString projectText = rateEntryText(project.videoOutput()->frameRate, project.videoOutput()->interlaced);
    if (ratesFollowProject()) {
        fillProjectFrameRates(m_ui.frameRateList, size, projectRate(), rate, interlaced);
        m_ui.frameRateList->setToolTip(
            tr("This encoder records and streams at the project's rate, %1, so that no picture is repeated or "
               "dropped.")
                .arg(projectText));
    } else {
        fillFrameRates(m_ui.frameRateList, size, rate, interlaced);
        m_ui.frameRateList->setToolTip(
            tr("A graphics card's encoder records and streams at the rate chosen here: at a rate other than the "
               "project's, %1, pictures are repeated or dropped.")
                .arg(projectText));
    }
}

void CodecPresetDialog::videoSizeChange(const QString& text)
{
    m_ui.customSizeContainer->setVisible(text == QLatin1String("CUSTOM"));
    // A new size drops the chosen rate for the project's, progressive. Code that sets both must
    // set the size first, as presetToUi does.
    reloadFps(currentSize(), projectRate(), false);
}

void CodecPresetDialog::customSizeChange()
{
    const int index = m_ui.videoSizeList->currentIndex();
    if (index < 0)
        return;
    // Name and rates of the row are kept, just the size changes. Writing item data is no index
    // change, so the frame-rate list is not rebuilt.
    SizeDefinition row = currentSize();
    row.size = QSize(m_ui.customWidth->value(), m_ui.customHeight->value());
    m_ui.videoSizeList->setItemData(index, QVariant::fromValue(row), Qt::UserRole);
}

void CodecPresetDialog::currentIndexChange(int)
{
    visibleCheck();
    adjustSize();
}

void CodecPresetDialog::rebuildVideoBitrate()
{
    // Qualified because the plain name would find this method, not the function in the namespace.
    CodecOptions::rebuildVideoBitrate(m_ui.videoBitrateList, m_ui.videoBitrateLabel, videoCode(), m_mode);
}

// Fits the controls to the selected video codec, on a change of either codec list. The bit rate,
// and for the graphics card encoders the profile, are refilled and return to their defaults, so
// code that loads values must select both codecs first.
void CodecPresetDialog::visibleCheck()
{
    const int v = videoCode();
    rebuildVideoBitrate();

    const QMap<int, QString>& audioCodecs = StreamingManager::audioCodecTable();
    QComboBox* audio = m_ui.audioCodecList;
    {
        // Refilling the list would otherwise emit index changes, and currentIndexChange would call
        // visibleCheck again from within itself.
        const QSignalBlocker block(audio);
        if (isIntraOnly(v)) {
            m_ui.videoKeyframeContainer->hide();
            audio->clear();
            for (auto it = audioCodecs.cbegin(); it != audioCodecs.cend(); ++it)
                if (it.key() == Pcm)
                    audio->addItem(it.value(), it.key());
            audio->setCurrentIndex(audio->count() > 0 ? 0 : -1);
        } else {
            m_ui.videoKeyframeContainer->show();
            // Read before clear(), so the sound codec survives a change of video codec. Coming
            // from MJPEG or ProRes it names the Pcm entry, which this branch leaves out, and the
            // first codec is taken.
            const QString remembered = audio->currentText();
            audio->clear();
            for (auto it = audioCodecs.cbegin(); it != audioCodecs.cend(); ++it)
                if ((static_cast<unsigned>(it.key()) & m_containerAudioMask) && it.key() != Pcm)
                    audio->addItem(it.value(), it.key());
            const int index = audio->findText(remembered);
            audio->setCurrentIndex(index >= 0 ? index : (audio->count() > 0 ? 0 : -1));
        }
    }

    if (isNvenc(v)) {
        m_ui.nvencProfile->clear();
        if (v == NvencH264) {
            fillH264Profiles(m_ui.nvencProfile);
        } else {
            m_ui.nvencProfile->addItem(QStringLiteral("main"), 77);
        }
        fillBframes(m_ui.nvencBframes, v);
        m_ui.presetStacked->setCurrentWidget(m_ui.nvenc);
        m_ui.presetStacked->show();
    } else if (isAmf(v)) {
        m_ui.amfProfile->clear();
        if (v == AmfH264)
            fillH264Profiles(m_ui.amfProfile);
        else
            m_ui.amfProfile->addItem(QStringLiteral("high"), 100);
        m_ui.presetStacked->setCurrentWidget(m_ui.amf);
        m_ui.presetStacked->show();
    } else if (isX264(v)) {
        // The x264 lists are the same for both codes and keep what initializeUi filled in, so
        // choices made there survive a switch to another codec and back.
        m_ui.presetStacked->setCurrentWidget(m_ui.x264);
        m_ui.presetStacked->show();
    } else {
        m_ui.presetStacked->hide();
    }

    m_ui.audioBitrateContainer->setVisible(audioCode() != Pcm);
}

void CodecPresetDialog::presetToUi(CodecPreset* preset)
{
    const CodecModel::VideoCodec& v = *preset->videoCodec();
    const CodecModel::AudioCodec& a = *preset->audioCodec();
    auto selectText = [](QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        if (index >= 0)
            list->setCurrentIndex(index);
    };
    auto selectData = [](QComboBox* list, const QVariant& value) {
        const int index = list->findData(value);
        if (index >= 0)
            list->setCurrentIndex(index);
    };

    // The order matters: the codecs first, as their handlers rebuild the lists that depend on
    // them; then the size, which resets the rate; then the rate. A codec that is not offered
    // leaves the current one selected, and the values below go to that one's controls.
    selectText(m_ui.videoCodecList, v.codec);
    selectText(m_ui.audioCodecList, a.codec);
    reloadSize(QSize(v.width, v.height));
    customSizeChange();
    reloadFps(currentSize(), v.frameRate, v.field != 0);
    // An encoder that follows the project stays at the project's rate even if the preset holds
    // another; just the others get an unlisted stored rate added.
    if (!ratesFollowProject())
        keepFrameRate(m_ui.frameRateList, v.frameRate, v.field != 0);
    selectText(m_ui.keyFrameList, QStringLiteral("%1 sec").arg(v.keyFrame));

    // The clamp keeps the index within 0 to 3: a stored 7 reads entry 3, a -1 entry 0. The other
    // codecs have an editable field, so a bit rate the list lacks, such as 4500, still shows.
    if (v.codec == QLatin1String("Apple ProRes"))
        selectText(m_ui.videoBitrateList, QualityNames[std::clamp(v.quality, 0, 3)]);
    else
        m_ui.videoBitrateList->setCurrentText(QString::number(v.bitRate));

    const int code = videoCode();
    if (isNvenc(code)) {
        selectData(m_ui.nvencPreset, v.preset);
        selectData(m_ui.nvencProfile, v.profile);
        selectText(m_ui.nvencBframes, QString::number(v.bFrames));
    } else if (isAmf(code)) {
        selectData(m_ui.amfPreset, v.preset);
        selectData(m_ui.amfProfile, v.profile);
    } else if (isX264(code)) {
        selectText(m_ui.x264Preset, v.preset);
        selectText(m_ui.x264Tune, v.tune);
        selectData(m_ui.x264Profile, v.profile);
    }

    m_ui.audioContainer->setChecked(a.enabled);
    selectText(m_ui.channelList, a.channels == 2 ? QStringLiteral("Stereo") : QStringLiteral("Mono"));
    // Matches by text, which works because fillSampleRates builds its entries with the same
    // conversion.
    selectText(m_ui.sampleRateList, QStringLiteral("%1 kHz").arg(CodecManager::sampleRateTokHz(a.sampleRate)));
    selectData(m_ui.audioBitrateList, a.bitRate);
}

CodecPreset CodecPresetDialog::codecPreset() const
{
    const SizeDefinition size = currentSize();
    const double rate = m_ui.frameRateList->currentData(RateRole).toDouble();
    const bool interlaced = m_ui.frameRateList->currentData(InterlacedRole).toBool();

    CodecPreset preset;
    CodecModel::VideoCodec& v = *preset.videoCodec();
    v.enabled = true;
    v.codec = m_ui.videoCodecList->currentText();
    v.width = size.size.width();
    v.height = size.size.height();
    v.frameRate = rate;
    // Interlaced gives 1 from 720 lines up and 2 below, progressive 0: a height of 1080 gives 1,
    // 576 gives 2. Loading tests just for non-zero, so the value is derived from the height again
    // on each save.
    v.field = interlaced ? (v.height >= 720 ? 1 : 2) : 0;

    const int code = videoCode();
    // The text is read, not item data, since a rate can be typed. Text that is no number gives 0,
    // as the ProRes names do, but the ProRes branch does not use it.
    const int typedBitRate = m_ui.videoBitrateList->currentText().toInt();
    if (code == ProRes) {
        v.keyFrame = 0;
        v.bitRate = 0;
        v.quality = m_ui.videoBitrateList->currentData(Qt::UserRole).toInt();
    } else if (code == Mjpeg) {
        v.keyFrame = 0;
        v.bitRate = typedBitRate;
        v.quality = 0;
    } else {
        v.keyFrame = m_ui.keyFrameList->currentData(Qt::UserRole).toInt();
        v.bitRate = typedBitRate;
        if (isNvenc(code)) {
            v.preset = m_ui.nvencPreset->currentData(Qt::UserRole).toString();
            v.profile = m_ui.nvencProfile->currentData(Qt::UserRole).toInt();
            v.bFrames = m_ui.nvencBframes->currentText().toInt();
        } else if (isAmf(code)) {
            v.preset = m_ui.amfPreset->currentData(Qt::UserRole).toString();
            v.profile = m_ui.amfProfile->currentData(Qt::UserRole).toInt();
        } else if (isX264(code)) {
            v.preset = m_ui.x264Preset->currentText();
            v.profile = m_ui.x264Profile->currentData(Qt::UserRole).toInt();
            v.tune = m_ui.x264Tune->currentText();
        }
    }

    CodecModel::AudioCodec& a = *preset.audioCodec();
    a.enabled = m_ui.audioContainer->isChecked();
    a.codec = m_ui.audioCodecList->currentText();
    a.channels = m_ui.channelList->currentData(Qt::UserRole).toInt();
    a.sampleRate = m_ui.sampleRateList->currentData(Qt::UserRole).toInt();
    a.bitsPerSample = 16;
    // MJPEG and ProRes carry uncompressed sound; the bit-rate list is hidden then but still has a
    // selection, which must not reach the preset.
    a.bitRate = isIntraOnly(code) ? 0 : m_ui.audioBitrateList->currentData(Qt::UserRole).toInt();

    preset.streaming()->enabled = false;
    preset.local()->enabled = false;
    return preset;
}

void CodecPresetDialog::hideEvent(QHideEvent* event)
{
    // An open drop-down is a window of its own, so it is closed first and does not stay on screen
    // without the dialog.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QDialog::hideEvent(event);
}
