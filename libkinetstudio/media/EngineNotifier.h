#pragma once
// Brings what an engine thread tells a scene object onto the user-interface thread, where the
// object's properties and canvas item live.
//
// A call made on the notifier's own thread runs at once; one made on any other thread is
// queued to it and returns without waiting, so an engine thread that holds the canvas-change
// mutex never waits for the user-interface thread (which takes that mutex itself, for
// example in TrackerItem::shape). A queued call whose notifier is gone by the time it would
// run is dropped.

#include <QObject>

#include <atomic>
#include <functional>

namespace KStudio {

class EngineNotifier : public QObject {
public:
    // Lives in the thread that makes it (the user-interface thread for scene objects).
    EngineNotifier();
    ~EngineNotifier() override;

    void post(std::function<void()> call);
    // Queued calls not yet run.
    int pending() const { return m_pending.load(); }

private:
    std::atomic<int> m_pending{0};
};

} // namespace KStudio
