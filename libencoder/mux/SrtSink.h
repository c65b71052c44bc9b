#pragma once
// The connection of an SRT stream target, made with libsrt itself so that the options FFmpeg's
// SRT output does not offer are set: above all a peer idle time-out of about a second (the
// latency plus a margin), so a receiver that vanished is noticed at once, not after SRT's
// default five seconds. The muxer writes its MPEG-TS packets through writePacket(), one SRT
// message of at most 1316 bytes each. Every wait runs in short slices that ask the owner's
// interrupt check, so an abort or a deadline ends a connect, an accept or a stalled send.
// One muxer owns one sink and calls it from one thread at a time.

#include <QString>
#include <functional>

class SrtSink {
public:
    SrtSink();
    ~SrtSink();
    SrtSink(const SrtSink&) = delete;
    SrtSink& operator=(const SrtSink&) = delete;

    // The largest message: seven MPEG-TS packets.
    static constexpr int kPayloadSize = 1316;

    // target: "srt://host:port?mode=caller|listener|rendezvous&latency=<us>&passphrase=..
    // &pbkeylen=..&streamid=..&connect_timeout=<ms>" (the option names and units of FFmpeg's
    // SRT addresses). interrupted() true ends every wait as failed.
    bool open(const QString& target, const std::function<bool()>& interrupted, QString* error);
    // Sends size bytes (at most kPayloadSize); the count sent or a negative AVERROR.
    int send(const unsigned char* data, int size);
    void close();
    bool isOpen() const { return m_socket >= 0; }
    // The peer idle time-out the connection was given (milliseconds).
    int peerIdleTimeoutMs() const { return m_peerIdleMs; }
    // The time-out for a latency in milliseconds.
    static int peerIdleTimeoutFor(int latencyMs);

    // libavformat's write callback; opaque is the sink.
    static int writePacket(void* opaque, unsigned char* buf, int size);

private:
    bool waitFor(int events, QString* error);

    int m_socket = -1;
    int m_listener = -1;
    int m_epoll = -1;
    int m_peerIdleMs = 0;
    long long m_lastHeardMs = 0;  // when the receiver's acknowledgements last moved
    long long m_lastSendMs = 0;
    long long m_lastStatsMs = 0;
    long long m_heard = -1;       // acknowledgements and loss reports received so far
    std::function<bool()> m_interrupted;
};
