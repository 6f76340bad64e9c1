/*
 * Hashes and seals text. md5Encode hex-encodes an MD5 digest, and aesEncode and aesDecode wrap one
 * AES-128-CBC pass from runCipher in base64. The key and IV are read from BuildSettings on every
 * call and must each be 16 UTF-8 bytes, or every seal and unseal gives an empty string.
 */
#include "tool/Sealing.h"

#include "tool/BuildSettings.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QStringDecoder>

#include <openssl/evp.h>

#include <memory>

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

bool keyMaterial(QByteArray &key, QByteArray &iv)
{
    key = BuildSettings::instance().aesKey.toUtf8();
    iv = BuildSettings::instance().aesIv.toUtf8();
    return key.size() == 16 && iv.size() == 16;
}

// One pass of AES-128-CBC with PKCS7 padding; false on any failure.
bool runCipher(bool encrypt, const QByteArray &in, QByteArray &out)
{
    QByteArray key, iv;
    if (!keyMaterial(key, iv))
        return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        return false;
    // One extra block leaves room for the padding that encryption adds; decryption never writes
    // more than its input.
    out.resize(in.size() + 16);
    int written = 0;
    int finalLen = 0;
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char *>(in.constData()),
                         int(in.size())) != 1)
        return false;
    // On decryption this step checks and strips the PKCS7 padding, so a bad pad fails here.
    if (EVP_CipherFinal_ex(ctx.get(), dst + written, &finalLen) != 1)
        return false;
    // Trimmed to the bytes produced: 20 input bytes encrypt to 16 + 16 = 32.
    out.resize(written + finalLen);
    return true;
}

} // namespace

QString md5Encode(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString aesEncode(const QString &text)
{
    QByteArray cipher;
    if (!runCipher(true, text.toUtf8(), cipher))
        return {};
    return QString::fromLatin1(cipher.toBase64());
}

QString aesDecode(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QByteArray latin = text.toLatin1();
    // toLatin1 turns characters outside Latin-1 into '?', which is not base64 either.
    const auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    // CBC ciphertext is whole 16-byte blocks, so empty input or, say, 20 decoded bytes is refused
    // before OpenSSL sees it.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 16 != 0)
        return {};
    QByteArray plain;
    if (!runCipher(false, decoded.decoded, plain))
        return {};
    return QString::fromUtf8(plain);
}
