// The entries of the encoding facade on their way to running: each opens its file or connects
// to its server on a thread of its own (the opener), so a server that takes the connection and
// never answers holds back only its own entry, up to its time-out. The start waits for the
// files and for the first entry that opens; an entry that fails meanwhile is told at once; the
// streams still connecting join the running outputs as they connect.
//
// Codecs: entries with the same video settings share one codec, made before they open. Which
// output drives it (encodes for all of them) is settled by the worker as they run: at the
// start, the first open one of them; an entry that opens later drives its codec when no running
// output does, and otherwise takes the running codec's packets from its next key frame on (asked
// for as it joins), its pictures timed from its first packet.

#include "libencoder/core/LibEncoder.h"

#include "libencoder/codecs/IVideoCodec.h"

#include <QDebug>
#include <QMutexLocker>

namespace {
// The start's wait between the openers' wakes.
constexpr unsigned long kEntryWaitMs = 100;
} // namespace

void LibEncoder::openEntry(int index)
{
    Entry& entry = *m_entries[size_t(index)];
    Encoder* encoder = entry.encoder;
    OutputFaultKind kind = OutputFaultKind::None;
    if (!encoder->openOutput())
        kind = encoder->fault() == OutputFaultKind::None ? OutputFaultKind::EncoderFailed : encoder->fault();
    else
        kind = probeStream(m_profiles[size_t(index)]);
    if (kind != OutputFaultKind::None) {
        {
            QMutexLocker lock(&m_entryLock);
            entry.encoder = nullptr;
        }
        // its output is closed here, off the worker
        delete encoder;
    }
    {
        QMutexLocker lock(&m_entryLock);
        entry.fault = kind;
        entry.state = kind == OutputFaultKind::None ? EntryState::Open : EntryState::Failed;
    }
    m_entryNews.store(true);
    wakeWorker();
}

bool LibEncoder::codecShared(Encoder* encoder) const
{
    // under m_entryLock
    const IVideoCodec* codec = encoder->videoCodec();
    for (const auto& entry : m_entries) {
        const bool gone = entry->state == EntryState::Failed || entry->state == EntryState::Told;
        if (codec && !gone && entry->encoder && entry->encoder != encoder && entry->encoder->videoCodec() == codec)
            return true;
    }
    return false;
}

bool LibEncoder::startEntries()
{
    std::vector<Encoder*> joining;
    int told = 0;
    for (;;) {
        if (stopRequested())
            return false;
        QMutexLocker lock(&m_entryLock);
        bool connecting = false;
        bool fileConnecting = false;
        bool open = false;
        for (const auto& entry : m_entries) {
            connecting = connecting || entry->state == EntryState::Connecting;
            fileConnecting = fileConnecting || (entry->state == EntryState::Connecting && !entry->network);
            open = open || entry->state == EntryState::Open;
        }
        if (connecting && (!open || fileConnecting)) {
            // An entry that failed while others still connect is told now (a refused connection
            // as soon as it is refused), not when the last of them has settled.
            std::vector<OutputFault> failed;
            for (size_t i = 0; i < m_entries.size(); ++i) {
                Entry& entry = *m_entries[i];
                if (entry.state == EntryState::Failed) {
                    failed.push_back(faultOf(int(i), entry.fault, false));
                    entry.state = EntryState::Told;
                    ++told;
                }
            }
            lock.unlock();
            // a start the caller itself stopped is no failure to report
            if (!stopRequested())
                for (const OutputFault& fault : failed)
                    emit outputFailed(fault);
            sleepWorker(kEntryWaitMs);
            continue;
        }
        for (size_t i = 0; i < m_entries.size(); ++i) {
            Entry& entry = *m_entries[i];
            if (entry.state == EntryState::Open) {
                // the first open output of a codec drives it, the others take its packets
                IVideoCodec* codec = entry.encoder->videoCodec();
                const bool drives = codec && !m_drivenCodecs.contains(codec);
                if (drives) {
                    m_drivenCodecs.insert(codec);
                    entry.encoder->setSiblingsMayJoin(codecShared(entry.encoder));
                }
                entry.encoder->setDrivesVideoCodec(drives);
                entry.state = EntryState::Running;
                joining.push_back(entry.encoder);
            } else if (entry.state == EntryState::Failed) {
                m_startFaults.push_back(faultOf(int(i), entry.fault, false));
                entry.state = EntryState::Told;
                ++told;
            }
        }
        break;
    }
    {
        // listed together, so outputs that share a codec find each other as they start
        QMutexLocker lock(&m_listLock);
        m_encoders.insert(m_encoders.end(), joining.begin(), joining.end());
    }
    m_unsettled.fetch_sub(int(joining.size()) + told);
    {
        // the buses of the outputs that run and of those still to come; the producer reads them
        QMutexLocker lock(&m_enqueueLock);
        m_buses.clear();
        QMutexLocker entries(&m_entryLock);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const EntryState state = m_entries[i]->state;
            const int bus = m_profiles[i]->videoSource;
            if ((state == EntryState::Running || state == EntryState::Connecting) && !m_buses.contains(bus))
                m_buses.append(bus);
            if (state == EntryState::Running && m_keepTime && bus >= 0 && bus <= 2 && m_entries[i]->encoder->recordsFile())
                m_recordsBus[bus] = true;
        }
        std::sort(m_buses.begin(), m_buses.end());
        // what was taken from the start for a bus no output records or streams goes
        for (int bus = 0; bus < 3; ++bus)
            if (!m_buses.contains(bus)) {
                m_videoQueues[bus].clear();
                m_audioQueues[bus].clear();
                m_hardwareQueues[bus].clear();
            }
    }
    for (Encoder* encoder : joining)
        setBackPressure(encoder);
    return !joining.empty();
}

void LibEncoder::takeSettledEntries()
{
    if (!m_entryNews.exchange(false))
        return;
    std::vector<int> opened;
    std::vector<int> failed;
    {
        QMutexLocker lock(&m_entryLock);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            Entry& entry = *m_entries[i];
            if (entry.state == EntryState::Open) {
                opened.push_back(int(i));
                entry.state = EntryState::Running;
            } else if (entry.state == EntryState::Failed) {
                failed.push_back(int(i));
                entry.state = EntryState::Told;
            }
        }
    }
    // after a stop nothing joins and nothing is told: the operator ended it
    const bool stopping = stopRequested();
    for (int i : failed) {
        if (!stopping)
            emit outputFailed(faultOf(i, m_entries[size_t(i)]->fault, false));
        m_unsettled.fetch_sub(1);
    }
    for (int i : opened) {
        Encoder* encoder = m_entries[size_t(i)]->encoder;
        if (stopping || !joinEntry(i, encoder)) {
            {
                // it never ran: finish() lets it go
                QMutexLocker lock(&m_entryLock);
                m_entries[size_t(i)]->state = EntryState::Told;
            }
            if (!stopping)
                emit outputFailed(faultOf(i, OutputFaultKind::EncoderFailed, false));
        } else {
            qDebug().noquote() << "LibEncoder: the output" << m_profiles[size_t(i)]->presetName << "joined";
            emit outputStarted(i);
        }
        m_unsettled.fetch_sub(1);
    }
    if (stopping || m_unsettled.load() != 0 || m_lastResult.load() != 0)
        return;
    // every output that ran has failed and none is left to come
    const int running = encoders().size();
    bool allFailed = false;
    {
        QMutexLocker lock(&m_faultLock);
        allFailed = m_failed.size() >= running;
    }
    if (allFailed)
        reportEnd();
}

bool LibEncoder::joinEntry(int index, Encoder* encoder)
{
    // It drives a codec no running output drives (outputs still connecting may join it); it
    // joins one that runs at the codec's next key frame.
    IVideoCodec* codec = encoder->videoCodec();
    const bool drives = codec && !m_drivenCodecs.contains(codec);
    if (drives) {
        m_drivenCodecs.insert(codec);
        QMutexLocker lock(&m_entryLock);
        encoder->setSiblingsMayJoin(codecShared(encoder));
    } else if (codec) {
        encoder->startAtKeyFrame();
    }
    encoder->setDrivesVideoCodec(drives);
    setBackPressure(encoder);
    if (!encoder->start()) {
        encoder->stop();
        return false;
    }
    const int bus = encoder->codecPreset()->videoSource;
    if (m_keepTime && bus >= 0 && bus <= 2 && encoder->recordsFile()) {
        QMutexLocker lock(&m_enqueueLock);
        m_recordsBus[bus] = true;
    }
    // listed in the entries' order
    int place = 0;
    {
        QMutexLocker lock(&m_entryLock);
        for (int i = 0; i < index; ++i)
            place += m_entries[size_t(i)]->state == EntryState::Running ? 1 : 0;
    }
    {
        QMutexLocker lock(&m_listLock);
        m_encoders.insert(m_encoders.begin() + std::min<size_t>(size_t(place), m_encoders.size()), encoder);
    }
    if (codec && !drives)
        codec->requestKeyFrame();
    return true;
}

void LibEncoder::endOpeners()
{
    {
        QMutexLocker lock(&m_entryLock);
        m_openersEnded = true;
        for (const auto& entry : m_entries)
            if (entry->state == EntryState::Connecting && entry->encoder)
                entry->encoder->abortOpening();
    }
    // only this joins the openers (the finish, then the destructor: one after the other)
    for (const auto& entry : m_entries)
        if (entry->opener.joinable())
            entry->opener.join();
}

void LibEncoder::releaseEntries()
{
    std::vector<Encoder*> gone;
    {
        QMutexLocker lock(&m_entryLock);
        for (const auto& entry : m_entries)
            if (entry->state != EntryState::Running && entry->encoder) {
                gone.push_back(entry->encoder);
                entry->encoder = nullptr;
            }
    }
    for (Encoder* encoder : gone)
        delete encoder;
}

int LibEncoder::entryOf(const IEncoder* encoder) const
{
    QMutexLocker lock(&m_entryLock);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->encoder && m_entries[i]->encoder == encoder)
            return int(i);
    return -1;
}
