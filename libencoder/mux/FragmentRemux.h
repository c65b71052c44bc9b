#pragma once
// Finishes a fragmented mov/mp4 recording for editors that want one index: the fragments are
// copied, packet by packet and without decoding, into a file with a single index beside it,
// which then takes the recording's name. When anything fails (a full disk, a broken input) the
// fragmented file stays as it is: it plays as well, and nothing recorded is lost.
// toSingleIndex runs on the caller's thread. finishInBackground hands a file to one worker
// thread of the library (a time split must not hold the encoder that goes on with the next
// file); the worker finishes what it was given before the program ends.

#include <QString>

namespace FragmentRemux {

// formatName: "mov" or "mp4". True when path now holds the file with a single index.
bool toSingleIndex(const QString& path, const QString& formatName, QString* error = nullptr);
void finishInBackground(const QString& path, const QString& formatName);
// Waits until every file handed to the worker is finished.
void waitForBackground();

} // namespace FragmentRemux
