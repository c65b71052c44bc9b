/*
 * Checks an Ed25519 signature with OpenSSL's one-shot verification; the file variant maps the
 * content and hands the mapping to the byte variant, and each failure on the way, from bad Base64
 * to a refused mapping, ends as false.
 */
#include "libupdater/download/PackageSignature.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace PackageSignature {

bool verifyBytes(const uchar* data, qint64 size, const QString& signatureBase64, const QByteArray& key)
{
    constexpr int keySize = 32;
    constexpr int signatureSize = 64;
    // Surrounding whitespace is cut first, because strict decoding would stop at it; a decoding
    // error gives an empty array, which the length check below rejects.
    const QByteArray signature = QByteArray::fromBase64(signatureBase64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (key.size() != keySize || signature.size() != signatureSize || size < 0 || (size > 0 && !data))
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const uchar*>(key.constData()), keySize),
        &EVP_PKEY_free);
    if (!publicKey)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest stays null since Ed25519 hashes the message itself.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return false;
    static const uchar empty = 0;
    // The result is 1 only for a match; 0 and negative errors both become false.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const uchar*>(signature.constData()), signatureSize,
                            size > 0 ? data : &empty, size_t(size)) == 1;
}

bool verify(QFile& file, const QString& signatureBase64, const QByteArray& key)
{
    const qint64 size = file.size();
    // An empty file cannot be mapped, yet it may carry a valid signature over zero bytes.
    if (size == 0)
        return verifyBytes(nullptr, 0, signatureBase64, key);
    uchar* mapped = file.map(0, size);
    if (!mapped)
        return false;
    const bool valid = verifyBytes(mapped, size, signatureBase64, key);
    file.unmap(mapped);
    return valid;
}

} // namespace PackageSignature
