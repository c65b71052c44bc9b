#pragma once
// A source's picture that its upload queue could not take as it came. The queue, still full of
// earlier pictures the engine has not drawn yet, refuses a picture whole; a source that sends a
// picture only when it changes (a still page, a sender of a still picture) sends no other, so
// the program would show one of the earlier pictures for good. The refused picture is kept as a
// copy instead (the newest replaces it) and queued behind the others on the processing thread
// once the queue has room, before the frame takes its picture. A picture queued as it comes
// lets the kept one go: it is newer.
//
// Threads: offer and hold on the thread that makes the pictures, queueInto on the processing
// thread, which only tries it; its own mutex, under which only the upload queue's lock is taken. The caller keeps
// the uploader alive through each call, and clears the kept picture when it replaces it.

#include <QList>
#include <QMutex>

#include <vector>

class UploadTexture;

class WaitingPicture {
public:
    // Queues the picture; where the queue refuses it while earlier pictures wait there, keeps
    // it. False where the picture was not queued.
    bool offer(UploadTexture& uploader, const unsigned char* data, int size, int format, const QList<int>& pitches,
               int width, int height);
    // Keeps the picture without queueing it (while the engine changes its canvas).
    void hold(const unsigned char* data, int size, int format, const QList<int>& pitches, int width, int height);
    // Queues the kept picture where the queue has room for it now; one the queue refuses with
    // nothing in it could never be queued, and goes. True while a picture may still be kept (one
    // left, or an offer under way), so that a source the engine draws only on request asks for
    // the next frame too.
    bool queueInto(UploadTexture& uploader);
    void clear();
    bool isWaiting() const;

private:
    void keep(const unsigned char* data, int size, int format, const QList<int>& pitches, int width, int height);

    mutable QMutex m_mutex;
    std::vector<unsigned char> m_bytes;
    QList<int> m_pitches;
    int m_format = 0;
    int m_width = 0;
    int m_height = 0;
};
