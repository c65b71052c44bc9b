#pragma once
// The codec preset picker: a combo box of the stored codec presets that suit the owner (its
// preset mode's masks and its container's masks), grouped by video codec with separators and
// ordered by height, video bit rate and audio bit rate, highest first; "+" adds a preset in
// the editor, "-" removes the current one after a question, the gear edits it. Every rebuild
// reads the preset folder again, so presets another picker stored appear at the next rebuild.
// When no stored H.264 preset suits the owner (the shipped ones are for hardware encoders),
// the software encoders x264 and OpenH264 are offered in the shipped sizes and rates.
//
// Thread: the user-interface thread. Owned by the owner's form.

#include "app/outputs/PresetMode.h"
#include "libcommon/presets/CodecPreset.h"

#include <QWidget>

class ComboBox;
class QHBoxLayout;
class QToolButton;

class Ui_EncoderListWidget {
public:
    QHBoxLayout* horizontalLayout;
    ComboBox* presetList;
    QToolButton* customAdd;
    QToolButton* customDel;
    QToolButton* customEdit;

    void setupUi(QWidget* widget);
};

class EncoderListWidget : public QWidget {
    Q_OBJECT
public:
    explicit EncoderListWidget(QWidget* parent = nullptr);
    ~EncoderListWidget() override;

    void initialize(PresetMode mode, unsigned videoMask, unsigned audioMask);
    void buildCodecs(unsigned containerVideoMask, unsigned containerAudioMask);
    void buildCodecs();
    void addPreset(const CodecPreset& preset, bool select);
    // The current preset; a default preset when none is current.
    CodecPreset codecPreset() const;
    // Entries of the list, separators included (0 exactly when no preset is listed).
    int codecCount() const;
    // Makes current the entry named as the preset; no change when none is.
    void presetToUi(CodecPreset* preset);

    Ui_EncoderListWidget* form() const { return m_ui; }

    // Whether a preset a comes before b: greater height, then video bit rate, then audio bit rate.
    static bool caseCompare(const CodecPreset& a, const CodecPreset& b);

signals:
    void presetChanged();

public slots:
    void customAdd();
    void customDel();
    void customEdit();
    void presetChange();

private:
    void selectText(const QString& text);
    void updateButtons();

    Ui_EncoderListWidget* m_ui;
    unsigned m_videoMask = 0;
    unsigned m_audioMask = 0;
    unsigned m_containerVideoMask = 0;
    unsigned m_containerAudioMask = 0;
    PresetMode m_mode = PresetMode::Streaming;
};
