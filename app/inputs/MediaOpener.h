#pragma once
// Opens a file source off the user-interface thread: the engine's opener for a preset (a clip,
// a sound file, a stream) runs on a reader thread (FileReaders), so that a file slow to open (a
// network share, a disk that spins up) keeps neither the engine's frame nor the window waiting.
// The source opened comes back on this object's thread, neither listed nor owned yet, for the
// caller to hand to a SourceSwap (SourceSwap::hold) or to close (MediaRegistry::closeMedia).
//
// One open at a time: a new one, letGo() or this object's end lets go of the one under way
// without waiting for it; what it opens then is deleted unseen, on the reader thread. The
// reader reaches this object only through a link it lets go of.
//
// Thread: the user-interface thread; the opening on a reader thread.

#include <QObject>

#include <functional>
#include <memory>

class Media;
class MediaPreset;

class MediaOpener : public QObject {
    Q_OBJECT
public:
    // opened: the source, or null when it did not open.
    using Done = std::function<void(Media* opened)>;

    explicit MediaOpener(QObject* parent = nullptr);
    ~MediaOpener() override;

    // Opens preset's source on a reader, after letting go of the open under way; done follows on
    // this thread. False, calling nothing, when there is no engine or its kind has no opener.
    bool open(const MediaPreset& preset, Done done);
    void letGo();
    bool isOpening() const { return m_link != nullptr; }

private:
    struct Link;
    void finish(const std::shared_ptr<Link>& link);

    std::shared_ptr<Link> m_link;
};
