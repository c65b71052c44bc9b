/*
 * Holds the limits of the numeric controls in one table, rangeOf(), which the check of incoming
 * text, the clamping of numbers and the query of limits all consult. A command type without an
 * entry counts as unlimited.
 */
#include "app/control/ControlRange.h"

#include <QtGlobal>

namespace {
// Both ends belong to the range.
struct Range {
    int low;
    int high;
};

// Returns false and leaves the range unset for a type without limits, so callers test the result
// before reading it.
bool rangeOf(int commandType, Range* range)
{
    switch (commandType) {
    case CommandType::AudioVolume:
        *range = {ControlRange::VolumeMin, ControlRange::VolumeMax};
        return true;
    case CommandType::AudioPanning:
        *range = {ControlRange::PanningMin, ControlRange::PanningMax};
        return true;
    case CommandType::SwitcherSlider:
        *range = {ControlRange::SliderMin, ControlRange::SliderMax};
        return true;
    case CommandType::SwitcherDirection:
        *range = {0, 1};
        return true;
    case CommandType::DskDuration:
        *range = {ControlRange::DurationMin, ControlRange::DurationMax};
        return true;
    case CommandType::DelayDuration:
        *range = {ControlRange::DelayMin, ControlRange::DelayMax};
        return true;
    default:
        return false;
    }
}
} // namespace

// For the direction, " 1 " passes, while "2", "1.0" and empty text are refused, as is a number too
// large for an int.
bool ControlRange::accepts(const Model& model)
{
    Range range;
    if (!rangeOf(model.commandType, &range))
        return true;
    bool number = false;
    const int value = model.strValue.trimmed().toInt(&number);
    return number && value >= range.low && value <= range.high;
}

// A direction of 5 becomes 1 and -3 becomes 0.
int ControlRange::clamp(int commandType, int value)
{
    Range range;
    if (!rangeOf(commandType, &range))
        return value;
    return qBound(range.low, value, range.high);
}

// On false, low and high keep what the caller had in them.
bool ControlRange::range(int commandType, int* low, int* high)
{
    Range r;
    if (!rangeOf(commandType, &r))
        return false;
    *low = r.low;
    *high = r.high;
    return true;
}
