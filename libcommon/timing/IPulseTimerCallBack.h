#pragma once
// Client of a PulseTimer: called once per tick on the timer thread.

class IPulseTimerCallBack {
public:
    virtual void timerCallback() = 0;

protected:
    // The client owns the timer, never the other way round: nobody deletes through this type.
    ~IPulseTimerCallBack() = default;
};
