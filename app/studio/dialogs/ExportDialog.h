#pragma once
// The clip export's dialog: the codec presets it records into (borrowed) and the still image of
// the canvas.
//
// Rendering the scene frame by frame into the presets' files comes with the clip export proper;
// until then exportClip() reports that nothing was recorded and the dialog closes rejected.
//
// Thread: the user-interface thread.

#include <QDialog>
#include <QList>

class CodecPreset;

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportDialog(QWidget* parent = nullptr);

    void addCodecProfile(CodecPreset* preset) { m_presets << preset; }
    const QList<CodecPreset*>& codecProfiles() const { return m_presets; }
    // Saves the current scene's picture at the canvas size to path (the format by its suffix);
    // false when there is no scene or the file cannot be written.
    static bool exportImage(const QString& path);

public slots:
    void exportClip();

private:
    QList<CodecPreset*> m_presets;
};
