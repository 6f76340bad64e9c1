#include "core/PlaylistFile.h"

#include <QFile>
#include <QFileInfo>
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

bool readAll(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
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
    if (!readAll(path, bytes))
        return {Outcome::Unreadable, {}};
    return checkNewFile(path, bytes.size(), bytes);
}

PlaylistFile::Result PlaylistFile::readSavedFile(const QString &path)
{
    QByteArray bytes;
    if (!readAll(path, bytes))
        return {Outcome::Unreadable, {}};
    std::optional<QString> text = decodeUtf8(bytes);
    if (!text)
        return {Outcome::Unreadable, {}};
    if (text->isEmpty())
        return {Outcome::Empty, {}};
    return {Outcome::Accepted, std::move(*text)};
}
