#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Decoding of subtitle files fetched from a server or read from a local folder.
namespace SubtitleText {

// Subtitle files above this size are not shown: a real one is well under 1 MB, and the engine
// holds many times a file's size while it plays.
constexpr qint64 maxBytes = 10 * 1024 * 1024;

// The encoding name for bytes: "utf-32" or "utf-16" for a byte-order mark, "utf-8" for valid
// UTF-8 (plain ASCII included), "gbk" where the detector names GBK or GB18030, otherwise the
// detector's own name (for instance "BIG5" or "SHIFT_JIS"). A line or two is too little for
// the detector: when it names nothing or a Western code page, bytes that decode cleanly as
// GB18030 within GB2312's area are "gbk"; with nothing named, the interface language decides
// (Chinese: "gbk" where GB18030 decodes cleanly, else "BIG5" where Big5 does) before
// "WINDOWS-1252". Reads the interface language: UI thread, or a thread that does not change it.
QString detectEncoding(const QByteArray &bytes);

// The text of the bytes in their detected encoding, the byte-order mark dropped; strict UTF-8
// when the detected encoding cannot be decoded. nullopt when the bytes do not decode.
std::optional<QString> decode(const QByteArray &bytes);

} // namespace SubtitleText
