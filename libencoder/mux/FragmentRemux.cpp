/*
 * Rewrites a fragmented recording as a file with one index by copying its packets, without
 * encoding again, into a sibling file that then takes the recording's name. toSingleIndex() does
 * this on the calling thread. finishInBackground() queues the same work for a single worker
 * thread, and waitForBackground() blocks until that work is done. Until the rename the recording
 * is only read, so a failed copy leaves its fragments in place.
 */
#include "libencoder/mux/FragmentRemux.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    qWarning().noquote() << "FFMPEG: the recording keeps its fragments:" << text;
    return false;
}

// The name stays in the recording's folder, so the later rename does not cross file systems.
// "a.mp4" gives "a.mp4.finishing0", or "a.mp4.finishing1" when that exists; empty once all 1000
// names are taken.
QString freeSibling(const QString& path)
{
    for (int i = 0; i < 1000; ++i) {
        const QString candidate = QStringLiteral("%1.finishing%2").arg(path).arg(i);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

} // namespace

bool FragmentRemux::toSingleIndex(const QString& path, const QString& formatName, QString* error)
{
    QElapsedTimer clock;
    clock.start();
    const QString target = freeSibling(path);
    if (target.isEmpty())
        return failWith(error, QStringLiteral("no free name beside the file"));
    // The "file:" prefix keeps FFmpeg from taking a colon in the path for the end of a protocol
    // name.
    const QByteArray inName = ("file:" + path).toUtf8();
    const QByteArray outName = ("file:" + target).toUtf8();

    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, inName.constData(), nullptr, nullptr) < 0)
        return failWith(error, QStringLiteral("cannot read the fragments"));
    if (avformat_find_stream_info(in, nullptr) < 0) {
        avformat_close_input(&in);
        return failWith(error, QStringLiteral("cannot read the fragments' streams"));
    }
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, formatName.toLatin1().constData(), outName.constData()) < 0
        || !out) {
        avformat_close_input(&in);
        return failWith(error, QStringLiteral("no %1 writer").arg(formatName));
    }
    bool ok = true;
    // Output index for each input stream, -1 for dropped ones: video, data, audio becomes 0, -1,
    // 1.
    std::vector<int> map(in->nb_streams, -1);
    for (unsigned i = 0; i < in->nb_streams && ok; ++i) {
        const AVStream* s = in->streams[i];
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO && s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        AVStream* o = avformat_new_stream(out, nullptr);
        ok = o && avcodec_parameters_copy(o->codecpar, s->codecpar) >= 0;
        if (ok) {
            // A tag taken from the input may not suit the output container; 0 lets the muxer
            // choose.
            o->codecpar->codec_tag = 0;
            o->time_base = s->time_base;
            o->avg_frame_rate = s->avg_frame_rate;
            o->r_frame_rate = s->r_frame_rate;
            map[i] = o->index;
        }
    }
    ok = ok && avio_open(&out->pb, outName.constData(), AVIO_FLAG_WRITE) >= 0;
    bool opened = out->pb != nullptr;
    ok = ok && avformat_write_header(out, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    const long long total = QFileInfo(path).size();
    int lastTenth = 0;
    while (ok && av_read_frame(in, packet) >= 0) {
        const int index = packet->stream_index;
        if (index < 0 || index >= int(map.size()) || map[size_t(index)] < 0) {
            av_packet_unref(packet);
            continue;
        }
        AVStream* o = out->streams[map[size_t(index)]];
        // Writing the header may have changed the output's time base, so it is read here and not
        // assumed equal to the input's.
        av_packet_rescale_ts(packet, in->streams[index]->time_base, o->time_base);
        packet->stream_index = o->index;
        packet->pos = -1;
        // Output is buffered, so a disk error can show in pb->error although the call itself
        // succeeded.
        ok = av_interleaved_write_frame(out, packet) >= 0 && out->pb->error >= 0;
        av_packet_unref(packet);
        // long recordings take a moment: say how far it is
        if (total > 64 * 1024 * 1024 && in->pb) {
            // With 100 MB in total and 35 MB read this gives 3, logged once as 30 %.
            const int tenth = int(avio_tell(in->pb) * 10 / total);
            if (tenth > lastTenth) {
                lastTenth = tenth;
                qInfo().noquote() << "FFMPEG: finishing" << QFileInfo(path).fileName() << tenth * 10 << "%";
            }
        }
    }
    av_packet_free(&packet);
    ok = ok && av_write_trailer(out) >= 0 && out->pb->error >= 0;
    if (opened) {
        avio_flush(out->pb);
        ok = ok && out->pb->error >= 0;
        // The close stands before "&& ok" so that it runs after a failure too; its own error also
        // counts.
        ok = avio_closep(&out->pb) >= 0 && ok;
    }
    avformat_free_context(out);
    avformat_close_input(&in);
    if (!ok) {
        QFile::remove(target);
        return failWith(error, QStringLiteral("copying the fragments failed (disk full?)"));
    }
    // On POSIX systems rename replaces the existing file in one step, so the path never lacks a
    // complete file.
    if (std::rename(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(target);
        return failWith(error, QStringLiteral("cannot replace the file"));
    }
    qDebug().noquote() << "FFMPEG: recording finished with one index in" << clock.elapsed() << "ms";
    return true;
}

namespace {

class BackgroundFinisher {
public:
    // The worker leaves its loop only when the queue is empty, so this join waits for all queued
    // files.
    ~BackgroundFinisher()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_exit = true;
        }
        m_condition.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    void add(const QString& path, const QString& format)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_files.emplace_back(path, format);
        ++m_pending;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
        m_condition.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // m_pending also counts the file being worked on, which has already left m_files; an empty
        // queue alone would end the wait too early.
        m_condition.wait(lock, [this] { return m_pending == 0; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            m_condition.wait(lock, [this] { return m_exit || !m_files.empty(); });
            if (m_files.empty())
                return;
            const auto file = m_files.front();
            m_files.pop_front();
            // The lock is released during the long copy, so add() can queue more files without
            // blocking.
            lock.unlock();
            FragmentRemux::toSingleIndex(file.first, file.second);
            lock.lock();
            --m_pending;
            m_condition.notify_all();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<std::pair<QString, QString>> m_files;
    int m_pending = 0;
    bool m_exit = false;
    std::thread m_thread;
};

BackgroundFinisher& finisher()
{
    // Built on first use and destroyed at normal program exit, where the destructor finishes the
    // queue.
    static BackgroundFinisher f;
    return f;
}

} // namespace

void FragmentRemux::finishInBackground(const QString& path, const QString& formatName)
{
    finisher().add(path, formatName);
}

void FragmentRemux::waitForBackground()
{
    finisher().wait();
}
