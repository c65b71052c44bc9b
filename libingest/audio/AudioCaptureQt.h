#pragma once
// Records one system audio device through Qt Multimedia (PulseAudio on Linux) in pull mode and
// hands the samples to its receiver from a pulse thread every 20 ms, at most 4,096 bytes a
// poll. A record naming an output device records what that device plays (its ".monitor"
// source). audioInfo() describes the format actually opened, so receivers convert a device
// that could not give 48 kHz 16-bit stereo.
//
// Threads: initializeAudio, startAudio, stopAudio and setAudioCallback on the owner's thread;
// the receiver is called on the pulse thread. stopAudio stops the reads before it returns.
// The capturer owns its input, pulse and read buffer.

#include "libingest/audio/IAudioCapture.h"
#include "libcommon/timing/IPulseTimerCallBack.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QMutex>

#include <atomic>

class PulseTimer;
class QAudioInput;
class QIODevice;

class AudioCaptureQt : public IAudioCapture, public IPulseTimerCallBack {
public:
    static constexpr int kReadBytes = 4096;
    static constexpr unsigned kPeriod = 200000; // 20 ms in 100 ns units

    AudioCaptureQt();
    ~AudioCaptureQt() override;
    AudioCaptureQt(const AudioCaptureQt&) = delete;
    AudioCaptureQt& operator=(const AudioCaptureQt&) = delete;

    bool initializeAudio(const MediaModel::AudioDevice& device) override;
    void startAudio() override;
    void stopAudio() override;
    void setAudioCallback(IAudioInputCallback* callback) override;
    void reserved() override {}
    AudioInfo* audioInfo() override { return &m_info; }
    void timerCallback() override;

    // The device a record names: an input of that name, else the monitor source of an output
    // of that name. Null info when there is none.
    static QAudioDeviceInfo findDevice(const QString& name, bool* isOutput = nullptr);
    // The resampler input that describes a Qt audio format.
    static AudioInfo infoOf(const QAudioFormat& format);
    // Bytes of one sample frame of a format (at least 1).
    static int frameBytes(const QAudioFormat& format);
    // The name the device was opened under (the monitor source for an output).
    QString openedName() const { return m_opened; }
    // Bytes delivered so far (for tests and statistics).
    qint64 deliveredBytes() const { return m_delivered.load(); }

private:
    std::atomic<IAudioInputCallback*> m_callback{nullptr};
    QAudioFormat m_format;
    QAudioInput* m_input = nullptr;
    QIODevice* m_stream = nullptr; // owned by m_input
    AudioInfo m_info;
    PulseTimer* m_pulse = nullptr;
    unsigned char* m_readBuffer = nullptr;
    int m_frameBytes = 4;
    QString m_opened;
    QMutex m_streamMutex; // the stream against the poll
    std::atomic<qint64> m_delivered{0};
};
