#include "core/PlaylistFile.h"

#include "tool/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

using Outcome = PlaylistFile::Outcome;

// The checks made before a byte is read. The extension test ignores case: a chooser on
// Windows offers "LIST.M3U" as readily as "list.m3u".
std::optional<Outcome> refuseUnread(const QString &path, qint64 size)
{
    if (!path.contains(u"txt"_s, Qt::CaseInsensitive) && !path.contains(u"m3u"_s, Qt::CaseInsensitive))
        return Outcome::NotPlaylistType;
    if (size > PlaylistFile::maxSize)
        return Outcome::TooLarge;
    return std::nullopt;
}

enum class Read { Ok, Failed, TooLarge };

// Reads a regular file of at most limit bytes. A device or a FIFO is never opened (it may
// never end, or block the open); a file that grows past the limit is read no further.
Read readAll(const QString &path, qint64 limit, QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return Read::Failed;
    if (info.size() > limit)
        return Read::TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Read::Failed;
    bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return Read::Failed;
    if (bytes.size() > limit) {
        bytes.clear();
        return Read::TooLarge;
    }
    return Read::Ok;
}

} // namespace

std::optional<QString> PlaylistFile::decodeUtf8(const QByteArray &bytes)
{
    // Stateless: a multi-byte sequence cut off at the end counts as an error instead of
    // being held back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

PlaylistFile::Result PlaylistFile::checkNewFile(const QString &path, qint64 size, const QByteArray &bytes)
{
    if (const auto refused = refuseUnread(path, size))
        return {*refused, {}};
    std::optional<QString> text = decodeUtf8(bytes);
    if (!text)
        return {Outcome::Unreadable, {}};
    if (text->isEmpty())
        return {Outcome::Empty, {}};
    if (!text->contains(u',') && !text->contains(u"://"_s))
        return {Outcome::ContentError, std::move(*text)};
    return {Outcome::Accepted, std::move(*text)};
}

PlaylistFile::Result PlaylistFile::readNewFile(const QString &path)
{
    const QFileInfo info(path);
    if (const auto refused = refuseUnread(path, info.size()))
        return {*refused, {}};
    QByteArray bytes;
    switch (readAll(path, maxSize, bytes)) {
    case Read::Failed: return {Outcome::Unreadable, {}};
    case Read::TooLarge: return {Outcome::TooLarge, {}};
    case Read::Ok: break;
    }
    return checkNewFile(path, bytes.size(), bytes);
}

PlaylistFile::Bytes PlaylistFile::readSavedBytes(const QString &path)
{
    QByteArray bytes;
    switch (readAll(path, maxListBytes, bytes)) {
    case Read::Failed: return {Outcome::Unreadable, {}};
    case Read::TooLarge: return {Outcome::TooLarge, {}};
    case Read::Ok: break;
    }
    if (!QUtf8StringView(bytes).isValidUtf8())
        return {Outcome::Unreadable, {}};
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes.remove(0, 3);
    if (bytes.isEmpty())
        return {Outcome::Empty, {}};
    return {Outcome::Accepted, std::move(bytes)};
}

PlaylistFile::Result PlaylistFile::readSavedFile(const QString &path)
{
    Bytes read = readSavedBytes(path);
    if (read.outcome != Outcome::Accepted)
        return {read.outcome, {}};
    QString text = QString::fromUtf8(read.utf8);
    return {Outcome::Accepted, std::move(text)};
}

bool PlaylistFile::writePrivateCopy(const QString &chosenPath, const QString &copyPath)
{
    if (!PrivateFiles::makeFolder(QFileInfo(copyPath).absolutePath()))
        return false;
    QByteArray bytes;
    if (readAll(chosenPath, maxSize, bytes) != Read::Ok)
        return false;
    QSaveFile target(copyPath);
    if (!PrivateFiles::openForWriting(target) || target.write(bytes) != bytes.size() || !target.commit()) {
        QFile::remove(copyPath);
        return false;
    }
    return true;
}
