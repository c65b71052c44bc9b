#include "librtcpeer/peer/CallRetirement.h"

#include "librtcpeer/peer/Conductor.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <mutex>
#include <vector>

struct CallRetirement::State {
    std::mutex mutex;
    QObject* home = nullptr; // null once the retirement is gone
    Qt::HANDLE homeThread = nullptr; // the native id: a foreign thread (the audio callback's) is not adopted
    std::vector<Conductor*> waiting;
    bool endQueued = false;

    // Takes the calls waiting; the caller ends them outside the mutex (a call's end joins its
    // threads, and a feeding walk hands a call over under it).
    std::vector<Conductor*> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        endQueued = false;
        std::vector<Conductor*> out;
        out.swap(waiting);
        return out;
    }
};

// The last handle of a call going: the call ends on the home thread.
struct CallRetirement::Deleter {
    std::shared_ptr<State> state;

    void operator()(Conductor* call) const
    {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->home && QThread::currentThreadId() != state->homeThread) {
                state->waiting.push_back(call);
                if (!state->endQueued) {
                    state->endQueued = true;
                    std::shared_ptr<State> s = state;
                    QMetaObject::invokeMethod(
                        state->home,
                        [s] {
                            for (Conductor* c : s->take())
                                delete c;
                        },
                        Qt::QueuedConnection);
                }
                return;
            }
        }
        delete call;
    }
};

CallRetirement::CallRetirement(QObject* home)
    : m_state(std::make_shared<State>())
{
    Q_ASSERT(home && home->thread() == QThread::currentThread());
    m_state->home = home;
    m_state->homeThread = QThread::currentThreadId();
}

CallRetirement::~CallRetirement()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->home = nullptr;
    }
    endWaiting();
}

std::shared_ptr<Conductor> CallRetirement::adopt(Conductor* call)
{
    return std::shared_ptr<Conductor>(call, Deleter{m_state});
}

int CallRetirement::endWaiting()
{
    const std::vector<Conductor*> calls = m_state->take();
    for (Conductor* call : calls)
        delete call;
    return int(calls.size());
}

int CallRetirement::waiting() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return int(m_state->waiting.size());
}
