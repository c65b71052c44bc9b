#pragma once
// The second stage of an update, run by the new program from its unpacked copy: it checks that
// it was pointed at a real install root and a package file, unpacks the package into a staging
// folder beside the root, swaps the complete copy in by rename, starts the installed program
// and only then removes the old copy. On any failure the old copy stays (or is put back) and
// the failure is logged.
//
// Runs on the main thread before any window; the unpacking runs on Qt's global thread pool.

#include <QString>

namespace SecondStage {

// True when the new program was installed and started.
bool run(const QString& package, const QString& destination, const QString& root, const QString& executable);

} // namespace SecondStage
