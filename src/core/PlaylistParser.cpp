#include "core/PlaylistParser.h"

#include "core/PlaylistIndex.h"
#include "tool/Sealing.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView kSealMarker = "#tm3ut#,";

// The text the parse reads: the text itself, or the playlist sealed in it. The sealed piece
// runs from the first marker to the next one or the end; it must be strict base64, so
// anything after it (a line break included) makes it unreadable, which reads as no text.
QByteArrayView working(QByteArrayView utf8, QByteArray &unsealed)
{
    const qsizetype markerAt = utf8.indexOf(kSealMarker);
    if (markerAt < 0)
        return utf8;
    const qsizetype start = markerAt + kSealMarker.size();
    const qsizetype end = utf8.indexOf(kSealMarker, start);
    const QByteArrayView sealed = utf8.sliced(start, (end < 0 ? utf8.size() : end) - start);
    unsealed = aesDecode(QString::fromUtf8(sealed)).toUtf8();
    return unsealed;
}

} // namespace

QByteArrayView PlaylistParser::readable(QByteArrayView utf8, QByteArray &store)
{
    return working(utf8, store);
}

QString PlaylistParser::defaultGroupName(bool chinese)
{
    return chinese ? u"未分组"_s : u"Undefined Group"_s;
}

QList<ChannelList> PlaylistParser::_getChannels(const QString &text, const QString &defaultGroupName)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray unsealed;
    return PlaylistIndex(working(utf8, unsealed), defaultGroupName).groups();
}

QString PlaylistParser::toJson(const QList<ChannelList> &groups)
{
    return ChannelList::listToJson(groups);
}

QString PlaylistParser::storedJson(const QString &text, const QString &defaultGroupName)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray unsealed;
    const PlaylistIndex index(working(utf8, unsealed), defaultGroupName);
    if (index.isEmpty())
        return {};
    QByteArray json;
    json.reserve(utf8.size() + utf8.size() / 4);
    index.writeJson([&](QByteArrayView piece) { json.append(piece); });
    return QString::fromUtf8(json);
}

void PlaylistParser::writeJson(QByteArrayView utf8, const QString &defaultGroupName,
                               const std::function<void(QByteArrayView)> &write)
{
    QByteArray unsealed;
    PlaylistIndex(working(utf8, unsealed), defaultGroupName).writeJson(write);
}
