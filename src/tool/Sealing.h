#pragma once

#include <QString>

// Hashing and sealing of stored values and sealed playlists. Any thread; never throws.

// 32 lower-case hex digits of the MD5 of the UTF-8 bytes of text.
QString md5Encode(const QString &text);

// Base64 of AES-128-CBC/PKCS7 of the UTF-8 bytes of text under the configured key and IV;
// "" if anything fails.
QString aesEncode(const QString &text);

// Inverse of aesEncode; malformed UTF-8 becomes U+FFFD. "" for empty input, input that is not
// strict base64, not a whole number of blocks, or bad padding.
QString aesDecode(const QString &text);
