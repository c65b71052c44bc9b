#pragma once
// The second stage of an update, run by the new program from its unpacked copy: it checks that
// it was pointed at a real install root and a package file, checks the package's signature
// again (the first stage's check does not cover the time between the two stages: the file in
// the update folder may have been replaced meanwhile) against the key this program trusts, with
// the signature the first stage stored beside the package, unpacks the package into a staging
// folder beside the root, swaps the complete copy in by rename, starts the installed program
// and only then removes the old copy. On any failure the old copy stays (or is put back) and
// the failure is logged.
//
// Runs on the main thread before any window; the unpacking runs on Qt's global thread pool.

#include <QByteArray>
#include <QString>

namespace SecondStage {

// Where the first stage stores the package's Base64 signature: beside the package.
QString signaturePath(const QString& package);

// True when the new program was installed and started. key is the raw 32-byte key packages
// must be signed with; without a key, or with a signature that does not match the package as
// it is now, nothing is replaced.
bool run(const QString& package, const QString& destination, const QString& root, const QString& executable,
         const QByteArray& key);

} // namespace SecondStage
