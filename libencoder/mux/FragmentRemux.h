#pragma once
// Finishes a fragmented mov/mp4 recording for editors that want one index: the fragments are
// copied, packet by packet and without decoding, into a file with a single index beside it,
// which then takes the recording's name. When anything fails (a full disk, a broken input) the
// fragmented file stays as it is: it plays as well, and nothing recorded is lost. Runs on the
// caller's thread; no state of its own.

#include <QString>

namespace FragmentRemux {

// formatName: "mov" or "mp4". True when path now holds the file with a single index.
bool toSingleIndex(const QString& path, const QString& formatName, QString* error = nullptr);

} // namespace FragmentRemux
