#pragma once
// Ed25519 signatures of update packages: the package file is mapped (not read into memory)
// and checked in one pass against a raw 32-byte public key and a 64-byte signature given as
// Base64 text.

#include <QByteArray>
#include <QString>

class QFile;

namespace PackageSignature {

// True only when key holds 32 bytes, signature decodes to 64 bytes and the signature matches
// the whole content of the open file.
bool verify(QFile& file, const QString& signatureBase64, const QByteArray& key);
// The same over bytes in memory.
bool verifyBytes(const uchar* data, qint64 size, const QString& signatureBase64, const QByteArray& key);

} // namespace PackageSignature
