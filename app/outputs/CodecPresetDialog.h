#pragma once
// The codec preset editor: the operator creates or edits one codec preset (video codec, frame
// size and rate, key frames, bit rate or ProRes quality, the encoder's options, and the
// sound). It offers only the codecs that both the preset mode's masks and the container's
// masks allow, and shows for each codec the controls that apply to it. An encoder whose presets
// follow the project's picture rate is offered only the rates that keep it; a graphics card's
// encoder every rate of the size, a loaded preset's own among them. The preset handed in is only
// read; codecPreset() builds the result from the controls.
//
// Thread: the user-interface thread. Run modally by its owner and destroyed afterwards.

#include "app/outputs/PresetMode.h"
#include "app/outputs/Ui_CodecPresetDialog.h"
#include "app/project/SizeDefinition.h"
#include "libcommon/presets/CodecPreset.h"

#include <QDialog>

class CodecPresetDialog : public QDialog {
    Q_OBJECT
public:
    CodecPresetDialog(QWidget* parent, PresetMode mode, CodecPreset* preset, unsigned videoMask, unsigned audioMask,
                      unsigned containerVideoMask, unsigned containerAudioMask);
    ~CodecPresetDialog() override;

    CodecPreset codecPreset() const;
    Ui_CodecPresetDialog& form() { return m_ui; }

public slots:
    void accept() override;
    void reject() override;
    void currentIndexChange(int index);
    void videoSizeChange(const QString& text);
    void customSizeChange();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void initializeUi(PresetMode mode, CodecPreset* preset);
    void reloadSize(const QSize& size);
    void reloadFps(const SizeDefinition& size, double rate, bool interlaced);
    void visibleCheck();
    void rebuildVideoBitrate();
    void presetToUi(CodecPreset* preset);
    int videoCode() const;
    int audioCode() const;
    SizeDefinition currentSize() const;
    // The project's rate as the default frame rate: half the field rate for an interlaced project.
    double projectRate() const;
    // Whether the current video codec's rates are the project's alone.
    bool ratesFollowProject() const;

    Ui_CodecPresetDialog m_ui;
    unsigned m_videoMask;
    unsigned m_audioMask;
    unsigned m_containerVideoMask;
    unsigned m_containerAudioMask;
    PresetMode m_mode;
};
