#pragma once
// The live panel's row for a scrolling text fed by dictation: a CAM slot whose sound the row
// listens to, "Clear", and "Speech Recognition", held while the operator speaks. The sound of
// the chosen slot's source, resampled to 16 kHz mono, is recorded between press and release;
// the release sends it as a WAV file to the speech service (SpeechClient) and the window goes
// on. The recognised text is sent as an OSC message to the scrolling text's own port and
// address on this machine, which the layer's source shows; "Clear" sends an empty text.
//
// Thread: the user-interface thread; decodedAudioCallback arrives on the source's thread. The
// mutex guards the recording. The row leaves the source it listens to when it goes, and a
// reply after that is never heard.

#include "libcommon/interfaces/IDecodedCallback.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QWidget>

#include <memory>

class AudioResampler;
class Media;
class MediaGroup;
class QComboBox;
class QGridLayout;
class QPushButton;
class SpeechClient;

namespace KStudio {
class BaseLayer;
}

struct Ui_RollTextItem {
    QGridLayout* gridLayout;
    QComboBox* comboBox;
    QPushButton* clear;
    QPushButton* speech;

    void setupUi(QWidget* root);
    void retranslateUi(QWidget* root);
};

class RollTextItem : public QWidget, public IDecodedCallback {
    Q_OBJECT
public:
    explicit RollTextItem(QWidget* parent = nullptr);
    ~RollTextItem() override;

    void setLayer(KStudio::BaseLayer* layer) { m_layer = layer; }
    KStudio::BaseLayer* layer() const { return m_layer; }
    Ui_RollTextItem* form() const { return ui; }
    SpeechClient* speechClient() const { return m_client; }
    // The last text recognised (empty after "Clear").
    QString recognisedText() const { return m_text; }
    // The recording as the last release sent it (WAV header, then every recorded sample).
    QByteArray lastUpload() const;
    // The bytes of sound recorded since the button went down (16 kHz mono, 16 bits).
    int recordedBytes() const;

    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override {}
    void decodedAudioCallback(unsigned char* data, int size) override;

signals:
    // A recognition ended: its text, empty when nothing was recognised or the request failed.
    void recognitionFinished(const QString& text);

public slots:
    void currentIndexChange(int index);
    void clearText();
    void startRecognition();
    void endRecognition();

private:
    void listenTo(Media* source);
    void recognized(const QString& text);
    void sendText(const QString& text);

    Ui_RollTextItem* ui;
    mutable QMutex m_mutex;
    KStudio::BaseLayer* m_layer = nullptr;
    QPointer<MediaGroup> m_audioSource;
    Media* m_listened = nullptr; // the engine source this row is a listener of
    std::unique_ptr<AudioResampler> m_resampler;
    QByteArray m_buffer;
    int m_recording = 0;
    int m_byteCount = 0;
    SpeechClient* m_client;
    QString m_text;
};
