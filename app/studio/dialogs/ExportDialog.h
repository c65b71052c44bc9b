#pragma once
// The clip export: the studio's scene saved to a private temporary copy, rendered frame by frame
// off screen and recorded through an encoder of its own into one file per codec preset, behind
// a small modal window with the frame count, the elapsed time, a progress bar and Cancel. Also
// the two still images: the engine's last picture of the studio scene, from the copy made for the
// studio's window (exportImage(path)), and
// frame 0 of the copy saved as "scene.png" on the desktop (makeExportImage).
//
// Thread: the user-interface thread; the work runs inside the dialog's own exec().

#include "libencoder/core/IEncoder.h"

#include <QDialog>
#include <QList>

class CodecPreset;
class ProgressBar;
class QLabel;
class QPushButton;

struct Ui_ExportDialog {
    QLabel* frameLabel = nullptr;
    QLabel* frameCount = nullptr;
    QLabel* timeLabel = nullptr;
    QLabel* elapsedTime = nullptr;
    ProgressBar* progressBar = nullptr;
    QPushButton* cancelButton = nullptr;
    void setupUi(QDialog* dialog);
};

class ExportDialog : public QDialog, public IEncodingCallback {
    Q_OBJECT
public:
    explicit ExportDialog(QWidget* parent = nullptr);
    ~ExportDialog() override;

    // Borrowed: the caller keeps the preset alive until the dialog is gone; the encoder gets a
    // copy of each.
    void addCodecProfile(CodecPreset* preset) { m_codecProfiles << preset; }
    const QList<CodecPreset*>& codecProfiles() const { return m_codecProfiles; }
    // Stops the studio's playback and starts the clip export (or the dialog image) once the
    // dialog's loop runs.
    void exportClip();
    void exportImage();

    // Saves the frame the engine last rendered of the studio scene to path (format by its
    // suffix), read under the engine's canvas lock; false when there is no frame or the file
    // cannot be written.
    static bool exportImage(const QString& path);
    // "%1 : %2 : %3" of hours (not wrapped), minutes and seconds of ms, two digits at least.
    static QString elapsedText(qint64 ms);
    // The first of "scene.png", "scene-2.png", ... that does not exist in folder.
    static QString freeImagePath(const QString& folder);
    // The desktop folder, or the home folder without one.
    static QString imageFolder();
    // The copy of preset the clip's encoder gets (its own): every picture one frame of the clip.
    static CodecPreset* clipPreset(const CodecPreset& preset);

    Ui_ExportDialog* form() { return &m_form; }
    bool isCancelled() const { return m_cancelled; }

    void encodedVideo(const QString&, unsigned char*, int, int, int, unsigned int, unsigned char*, int) override {}
    void encodedAudio(unsigned char*, int, unsigned char*, int) override {}

public slots:
    void makeExportClip();
    void makeExportImage();
    void cancel();

signals:
    // After each frame was queued (tests and the benchmark follow the export by it).
    void frameQueued(int frame);

private:
    Ui_ExportDialog m_form;
    QList<CodecPreset*> m_codecProfiles;
    bool m_cancelled = false;
};
