#pragma once
// Where the manager's calls end. A call is held by shared handles: the manager's list, and
// the copies its feeding walks take (the program sound on the engine's audio callback, the
// encoded pictures on the encoders' threads) so that a call closed meanwhile stays whole until
// the walk is done. The last handle of a call may so go on any of those threads; it frees
// nothing there: the call is handed to the home thread (the manager's), whose event loop ends
// it (~Conductor, which stops the call's signalling and sound pulse threads if nobody closed
// it before). A handle that goes last on the home thread itself ends its call at once.
//
// Once the retirement is gone (the manager's end), a call whose last handle goes ends where it
// goes: only a holder that outlives the manager (a test's copy) can still have one.
//
// Threads: hold() and the handles on any thread; the destructor on the home thread, which it
// ends the calls waiting for. Handing a call over takes a short mutex and queues one event.

#include <memory>

class Conductor;
class QObject;

class CallRetirement {
public:
    // The calls end on home's thread, through its event loop; made on that thread.
    explicit CallRetirement(QObject* home);
    ~CallRetirement();
    CallRetirement(const CallRetirement&) = delete;
    CallRetirement& operator=(const CallRetirement&) = delete;

    // The first handle of a new call, which the retirement takes.
    std::shared_ptr<Conductor> adopt(Conductor* call);
    // Ends the calls handed over and not ended yet; on the home thread.
    int endWaiting();
    // Calls handed over to the home thread and not ended yet.
    int waiting() const;

private:
    struct State;
    struct Deleter;
    std::shared_ptr<State> m_state;
};
