#include "app/outputs/Ui_CodecPresetDialog.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* rowLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

ComboBox* rowList(QWidget* parent, const char* name)
{
    auto* list = new ComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return list;
}

// A row "label: control" in its own widget, so the whole row can be shown or hidden.
QWidget* labelledRow(QWidget* parent, const char* name, QLabel* label, QWidget* control)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    label->setParent(row);
    control->setParent(row);
    layout->addWidget(label);
    layout->addWidget(control, 1);
    return row;
}

void addRow(QVBoxLayout* layout, QLabel* label, QWidget* control)
{
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(control, 1);
    layout->addLayout(row);
}

QSpinBox* sizeField(QWidget* parent, const char* name, int value)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    box->setRange(240, 4096);
    box->setSingleStep(2);
    box->setValue(value);
    return box;
}

Frame* sunkenLine(QWidget* parent, const char* name)
{
    auto* line = new Frame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QWidget* optionPage(QStackedWidget* stack, const char* name, std::initializer_list<std::pair<const char*, ComboBox**>> rows,
                    std::initializer_list<std::pair<const char*, const char*>> labels)
{
    auto* page = new QWidget(stack);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sunkenLine(page, "line"));
    auto label = labels.begin();
    for (const auto& row : rows) {
        *row.second = rowList(page, row.first);
        QLabel* text = rowLabel(page, label->first);
        text->setText(QCoreApplication::translate("CodecPresetDialog", label->second));
        addRow(layout, text, *row.second);
        ++label;
    }
    stack->addWidget(page);
    return page;
}

} // namespace

void Ui_CodecPresetDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("CodecPresetDialog"));
    auto* grid = new QGridLayout(dialog);
    grid->setObjectName(QStringLiteral("gridLayout"));

    videoContainer = new GroupBox(dialog);
    videoContainer->setObjectName(QStringLiteral("videoContainer"));
    QSizePolicy stretch(QSizePolicy::Preferred, QSizePolicy::Preferred);
    stretch.setHorizontalStretch(1);
    videoContainer->setSizePolicy(stretch);
    videoContainer->setMinimumWidth(300);
    auto* video = new QVBoxLayout(videoContainer);

    videoCodecLabel = rowLabel(videoContainer, "videoCodecLabel");
    videoCodecList = rowList(videoContainer, "videoCodecList");
    addRow(video, videoCodecLabel, videoCodecList);
    videoSizeLabel = rowLabel(videoContainer, "videoSizeLabel");
    videoSizeList = rowList(videoContainer, "videoSizeList");
    addRow(video, videoSizeLabel, videoSizeList);

    customSizeContainer = new QWidget(videoContainer);
    customSizeContainer->setObjectName(QStringLiteral("customSizeContainer"));
    auto* custom = new QHBoxLayout(customSizeContainer);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->addStretch(1);
    auto* w = rowLabel(customSizeContainer, "customWidthLabel");
    w->setText(QStringLiteral("W:"));
    customWidth = sizeField(customSizeContainer, "customWidth", 1920);
    auto* h = rowLabel(customSizeContainer, "customHeightLabel");
    h->setText(QStringLiteral("H:"));
    customHeight = sizeField(customSizeContainer, "customHeight", 1080);
    custom->addWidget(w);
    custom->addWidget(customWidth);
    custom->addWidget(h);
    custom->addWidget(customHeight);
    video->addWidget(customSizeContainer);

    frameRateLabel = rowLabel(videoContainer, "frameRateLabel");
    frameRateList = rowList(videoContainer, "frameRateList");
    addRow(video, frameRateLabel, frameRateList);

    keyFrameLabel = rowLabel(videoContainer, "keyFrameLabel");
    keyFrameList = rowList(videoContainer, "keyFrameList");
    videoKeyframeContainer = labelledRow(videoContainer, "videoKeyframeContainer", keyFrameLabel, keyFrameList);
    video->addWidget(videoKeyframeContainer);

    videoBitrateLabel = rowLabel(videoContainer, "videoBitrateLabel");
    videoBitrateList = rowList(videoContainer, "videoBitrateList");
    videoBitrateList->setEditable(true);
    videoBitrateContainer = labelledRow(videoContainer, "videoBitrateContainer", videoBitrateLabel, videoBitrateList);
    video->addWidget(videoBitrateContainer);

    presetStacked = new QStackedWidget(videoContainer);
    presetStacked->setObjectName(QStringLiteral("presetStacked"));
    nvenc = optionPage(presetStacked, "nvenc",
                       {{"nvencPreset", &nvencPreset}, {"nvencProfile", &nvencProfile}, {"nvencBframes", &nvencBframes}},
                       {{"nvencPresetLabel", "Preset:"}, {"nvencProfileLabel", "Profile:"}, {"nvencBframesLabel", "B-frames:"}});
    amf = optionPage(presetStacked, "amf", {{"amfPreset", &amfPreset}, {"amfProfile", &amfProfile}},
                     {{"amfPresetLabel", "Preset:"}, {"amfProfileLabel", "Profile:"}});
    x264 = optionPage(presetStacked, "x264",
                      {{"x264Preset", &x264Preset}, {"x264Profile", &x264Profile}, {"x264Tune", &x264Tune}},
                      {{"x264PresetLabel", "Preset:"}, {"x264ProfileLabel", "Profile:"}, {"x264TuneLabel", "Tune:"}});
    presetStacked->setCurrentIndex(0);
    video->addWidget(presetStacked);
    video->addStretch(1);
    grid->addWidget(videoContainer, 0, 0);

    audioContainer = new GroupBox(dialog);
    audioContainer->setObjectName(QStringLiteral("audioContainer"));
    audioContainer->setSizePolicy(stretch);
    audioContainer->setMinimumWidth(300);
    audioContainer->setCheckable(true);
    audioContainer->setChecked(true);
    auto* audio = new QVBoxLayout(audioContainer);
    audioCodecLabel = rowLabel(audioContainer, "audioCodecLabel");
    audioCodecList = rowList(audioContainer, "audioCodecList");
    addRow(audio, audioCodecLabel, audioCodecList);
    channelLabel = rowLabel(audioContainer, "channelLabel");
    channelList = rowList(audioContainer, "channelList");
    addRow(audio, channelLabel, channelList);
    sampleRateLabel = rowLabel(audioContainer, "sampleRateLabel");
    sampleRateList = rowList(audioContainer, "sampleRateList");
    addRow(audio, sampleRateLabel, sampleRateList);
    audioBitrateLabel = rowLabel(audioContainer, "audioBitrateLabel");
    audioBitrateList = rowList(audioContainer, "audioBitrateList");
    audioBitrateContainer = labelledRow(audioContainer, "audioBitrateContainer", audioBitrateLabel, audioBitrateList);
    audio->addWidget(audioBitrateContainer);
    audio->addStretch(1);
    grid->addWidget(audioContainer, 0, 1);

    line = sunkenLine(dialog, "line");
    grid->addWidget(line, 2, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->addWidget(buttonBox);
    grid->addLayout(buttons, 3, 0, 1, 2);

    QWidget::setTabOrder(videoCodecList, videoSizeList);
    QWidget::setTabOrder(videoSizeList, frameRateList);
    QWidget::setTabOrder(frameRateList, keyFrameList);
    QWidget::setTabOrder(keyFrameList, videoBitrateList);
    QWidget::setTabOrder(videoBitrateList, audioCodecList);
    QWidget::setTabOrder(audioCodecList, channelList);
    QWidget::setTabOrder(channelList, sampleRateList);
    QWidget::setTabOrder(sampleRateList, audioBitrateList);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_CodecPresetDialog::retranslateUi(QDialog* dialog)
{
    const char* const c = "CodecPresetDialog";
    dialog->setWindowTitle(QCoreApplication::translate(c, "Codec"));
    videoContainer->setTitle(QCoreApplication::translate(c, "Video"));
    videoCodecLabel->setText(QCoreApplication::translate(c, "Codec:"));
    videoSizeLabel->setText(QCoreApplication::translate(c, "Size:"));
    frameRateLabel->setText(QCoreApplication::translate(c, "FrameRate:"));
    keyFrameLabel->setText(QCoreApplication::translate(c, "KeyFrame:"));
    videoBitrateLabel->setText(QCoreApplication::translate(c, "Bitrate(kbps):"));
    audioContainer->setTitle(QCoreApplication::translate(c, "Audio"));
    audioCodecLabel->setText(QCoreApplication::translate(c, "Codec:"));
    channelLabel->setText(QCoreApplication::translate(c, "Channel:"));
    sampleRateLabel->setText(QCoreApplication::translate(c, "SampleRate:"));
    audioBitrateLabel->setText(QCoreApplication::translate(c, "Bitrate(kbps):"));
}
