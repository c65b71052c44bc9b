#pragma once
// Receiver of every carried-out control change, handed on by the command dispatcher on the
// user-interface thread (the macro recorder, the remote-control server, the MIDI feedback).
// The record is the Variant's own, so strValue is the new value.

#include "app/control/Model.h"

class ICommandDelegate {
public:
    virtual void commandChange(const Model& model) = 0;

protected:
    ~ICommandDelegate() = default;
};
