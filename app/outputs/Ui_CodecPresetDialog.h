#pragma once
// The codec preset editor's form: video group (codec, size with custom W/H, frame rate, key
// frame, bit rate, the NVENC, AMF and x264 option pages), checkable audio group (codec,
// channels, sample rate, bit rate), OK and Cancel. Translated texts in context
// "CodecPresetDialog".

#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/GroupBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>

class Ui_CodecPresetDialog {
public:
    GroupBox* videoContainer;
    QLabel* videoCodecLabel;
    ComboBox* videoCodecList;
    QLabel* videoSizeLabel;
    ComboBox* videoSizeList;
    QWidget* customSizeContainer;
    QSpinBox* customWidth;
    QSpinBox* customHeight;
    QLabel* frameRateLabel;
    ComboBox* frameRateList;
    QWidget* videoKeyframeContainer;
    QLabel* keyFrameLabel;
    ComboBox* keyFrameList;
    QWidget* videoBitrateContainer;
    QLabel* videoBitrateLabel;
    ComboBox* videoBitrateList;
    QStackedWidget* presetStacked;
    QWidget* nvenc;
    ComboBox* nvencPreset;
    ComboBox* nvencProfile;
    ComboBox* nvencBframes;
    QWidget* amf;
    ComboBox* amfPreset;
    ComboBox* amfProfile;
    QWidget* x264;
    ComboBox* x264Preset;
    ComboBox* x264Profile;
    ComboBox* x264Tune;
    GroupBox* audioContainer;
    QLabel* audioCodecLabel;
    ComboBox* audioCodecList;
    QLabel* channelLabel;
    ComboBox* channelList;
    QLabel* sampleRateLabel;
    ComboBox* sampleRateList;
    QWidget* audioBitrateContainer;
    QLabel* audioBitrateLabel;
    ComboBox* audioBitrateList;
    Frame* line;
    QDialogButtonBox* buttonBox;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
