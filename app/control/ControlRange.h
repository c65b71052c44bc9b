#pragma once
// The ranges of the numeric control values: the audio volume on the meter scale 0..11500 (the
// MIDI mapping's range, above 10000 is gain over unity), the pan -100..100 hundredths, the
// T-bar 0..100 and its direction 0 or 1, transition durations of one tenth of a second to ten
// seconds (the longest a stinger's clip sets; a transition panel's slider sets at most two
// seconds for the others) and the program delay's 0..60 seconds. Values from remote
// clients, macros and MIDI outside a range are refused; values that reach a command handler
// are clamped into it. Stateless.

#include "app/control/Model.h"

namespace ControlRange {
constexpr int VolumeMin = 0;
constexpr int VolumeMax = 11500;
constexpr int PanningMin = -100;
constexpr int PanningMax = 100;
constexpr int SliderMin = 0;
constexpr int SliderMax = 100;
constexpr int DurationMin = 1;
constexpr int DurationMax = 100;
constexpr int DelayMin = 0;
constexpr int DelayMax = 60;

// Whether the record's value is acceptable for its command: in range, and a decimal number
// where the command is ranged. Commands without a range accept any value.
bool accepts(const Model& model);
// The value clamped into the command's range (unchanged for commands without one).
int clamp(int commandType, int value);
// The command's range in *low and *high; false for a command without one.
bool range(int commandType, int* low, int* high);
} // namespace ControlRange
