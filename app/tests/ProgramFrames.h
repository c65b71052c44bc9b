#pragma once
// Every frame's program from the engine, grabbed at a small size while the engine runs on its own
// pulse: each grab asks for the next frame's, so no frame is left out. What a test keeps of a
// frame (its picture judged, the engine's stamp, the test's own state when it was drawn) is made
// by the test's function, on the frame loop's thread, as the frame is drawn.

#include "libkinetengine/engine/KinetEngine.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace apptest {

template <typename Entry> class ProgramFrames {
public:
    ProgramFrames(KinetEngine* engine, std::function<Entry(const QImage&)> keep, const QSize& size = QSize(64, 36))
        : m_state(std::make_shared<State>())
    {
        m_state->keep = std::move(keep);
        m_state->request.size = size;
        // The grab's handler holds the frames: a grab served while this goes still finds them.
        const std::shared_ptr<State> state = m_state;
        QObject::connect(engine, &KinetEngine::grabChanged, &m_guard,
                         [state, engine](Snapshot, QImage image) {
                             {
                                 std::lock_guard<std::mutex> lock(state->mutex);
                                 if (state->stopped)
                                     return;
                                 state->frames.push_back(state->keep(image));
                             }
                             engine->snapshots({state->request});
                         },
                         Qt::DirectConnection);
        engine->snapshots({m_state->request});
    }
    ~ProgramFrames() { stop(); }

    // No frame is kept from here on (a grab asked for already is served and left).
    void stop()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopped = true;
    }
    size_t count() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->frames.size();
    }
    std::vector<Entry> frames() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->frames;
    }

private:
    struct State {
        std::function<Entry(const QImage&)> keep;
        Snapshot request;
        std::mutex mutex;
        std::vector<Entry> frames; // under mutex
        bool stopped = false;      // under mutex
    };
    std::shared_ptr<State> m_state;
    QObject m_guard; // ends the connection with this object
};

} // namespace apptest
