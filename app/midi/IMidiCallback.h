#pragma once
// A receiver of incoming MIDI messages (note off, note on and control change only), called on
// the user-interface thread. The MIDI mapping page is the one receiver: it learns or executes.

#include "libwidgets/midi/QMidiMessage.h"

class IMidiCallback {
public:
    virtual void message(QMidiMessage message) = 0;

protected:
    ~IMidiCallback() = default;
};
