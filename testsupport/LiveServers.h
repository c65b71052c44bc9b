#pragma once
// Real servers a device test talks to, started by the test itself and ended when it ends:
// a PulseAudio sound server in user mode with a null sink on a private socket (PULSE_SERVER
// is set for this process, so Qt, SDL's PulseAudio driver and the pa tools all use it), and a private Xvfb with
// screens of chosen sizes. Every wait is bounded.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace tqtest {

class PulseServer {
public:
    // The server of this test program, started on first use with a 48 kHz null sink "null"
    // (described as "Null Output"); kept until the program ends.
    static PulseServer& shared();
    // Starts shared() before the first test of the program when the run includes a test of one
    // of these suites. Qt connects to the sound server once per process, at its first audio
    // call, so the server must exist before any test makes one. Call at static initialisation.
    static bool startFirstFor(const QStringList& suites);

    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool running() const { return m_pid > 0 && m_ready; }
    QString address() const { return m_address; }
    // pactl with the server's address; stdout, or a null string on failure.
    QString pactl(const QStringList& args, int timeoutMs = 10000) const;
    // Plays interleaved s16le stereo 48 kHz bytes into a sink (pacat, 200 ms ahead of the
    // sink), waiting for the end.
    bool play(const QString& sink, const QByteArray& pcm, int timeoutMs = 20000) const;
    // Records about ms milliseconds of s16le stereo 48 kHz from a source (parec) while run()
    // plays; returns what was recorded.
    QByteArray record(const QString& source, int ms, const std::function<void()>& run = {}) const;

    // A stereo sine of frequency at 48 kHz, s16le, amplitude 0..1.
    static QByteArray tone(double frequency, int ms, double amplitude = 0.5);
    // Root mean square of s16le samples of one channel (0 or 1) of stereo, 0..1.
    static double rms(const QByteArray& pcm, int channel = 0);
    // The dominant frequency of the first channel by zero crossings.
    static double frequency(const QByteArray& pcm, int sampleRate = 48000);
    // The tone in a recording: the median frequency of its 1,024-frame blocks louder than
    // minRms (gaps, repeated blocks and the tone's edges do not bend it); loudBlocks gets
    // how many there were. 0 without any.
    static double toneFrequency(const QByteArray& pcm, double minRms = 0.2, int* loudBlocks = nullptr);

private:
    QTemporaryDir m_dir;
    pid_t m_pid = -1;
    bool m_ready = false;
    QString m_address;
};

class XServer {
public:
    // An Xvfb with one screen per size (24-bit), on a display number of its own choosing.
    explicit XServer(const std::vector<QSize>& screens);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return m_pid > 0 && !m_display.isEmpty(); }
    QString display() const { return m_display; }
    // Ends the server at once (tests of a display that goes away).
    void kill();
    // Stops and resumes the server process (tests of a display that stops answering).
    void pause(bool stopped);

private:
    pid_t m_pid = -1;
    QString m_display;
};

// A client that covers every screen of a display with four quadrants, top-left red, top-right
// green, bottom-left blue, bottom-right white, and keeps them until it is destroyed.
class QuadrantPainter {
public:
    explicit QuadrantPainter(const QString& display);
    ~QuadrantPainter();
    QuadrantPainter(const QuadrantPainter&) = delete;
    QuadrantPainter& operator=(const QuadrantPainter&) = delete;
    // Paints again and waits for the server to have done it.
    void paint();
    void movePointer(int screen, int x, int y);

private:
    struct Fill;
    xcb_connection_t* m_connection = nullptr;
    std::vector<Fill>* m_fills = nullptr;
};

} // namespace tqtest
