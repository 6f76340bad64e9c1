#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// File names the toolkit cannot decode. On Linux a name is any bytes, and the toolkit's own
// directory listing skips names that are not valid UTF-8; such entries are named here by
// their real bytes. Windows names are UTF-16 and never need this.
namespace NativeNames {

struct Entry {
    QByteArray nativePath;   // the real bytes of the entry's path
    QString name;            // decoded, U+FFFD in place of bytes that are not UTF-8
    bool isDir = false;      // links followed
    bool isLink = false;
    qint64 size = 0;
    QDateTime modified;      // invalid when the status could not be read
};

// Whether a name decodes without a replacement character (names that do not are listed here,
// and left out of the toolkit's listing).
bool decodable(const QByteArray &name);

// The entries of the folder at nativeFolder (one level, in the order the file system gives),
// or only those whose names are not decodable. Nothing when the folder cannot be read. Any
// thread.
std::optional<QList<Entry>> list(const QByteArray &nativeFolder, bool undecodableOnly);

// A file:// URL naming the path by its real bytes (every byte outside unreserved ASCII and
// "/" percent-encoded), which the media engine opens as that very file.
QString fileUrl(const QByteArray &nativePath);
// The real bytes of a path given as such a URL, or as a plain path text.
QByteArray nativePath(const QString &pathOrFileUrl);
bool isFileUrl(const QString &path);

} // namespace NativeNames
