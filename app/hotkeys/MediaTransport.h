#pragma once
// The media transport rows that keyboard and MIDI shortcuts share ("Play:", "Next Frame:",
// "Repeat Playback:" and the others): runs the operation a row name stands for on the media
// browser that the main window's current media tab shows. Nothing happens when the tab shows
// no browser or the name is no transport row (names compare case-sensitively).
//
// Thread: the user-interface thread.

#include <QString>

namespace MediaTransport {
// False when nothing ran.
bool run(const QString& rowName);
} // namespace MediaTransport
