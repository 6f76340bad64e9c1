#include "core/PlaylistParser.h"

#include "tool/Sealing.h"

#include <QHash>
#include <QStringView>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kSealMarker = u"#tm3ut#,";
constexpr QStringView kExtinf = u"#EXTINF";
constexpr QStringView kGroupTitle = u"group-title=\"";

// Collects channels in order of first appearance. Keyed by (group, name) as a pair so that a
// group and name containing "-" can never be taken for another channel.
class Collector final {
public:
    void record(const QString &name, const QString &group, const QString &address)
    {
        const auto key = std::make_pair(group, name);
        if (const auto it = m_channels.constFind(key); it != m_channels.cend()) {
            m_groups[it->first].channels[it->second].urls.append(address);
            return;
        }
        auto g = m_groupIndex.constFind(group);
        if (g == m_groupIndex.cend()) {
            g = m_groupIndex.insert(group, int(m_groups.size()));
            m_groups.append(ChannelList{group, {}});
        }
        QList<Channel> &channels = m_groups[*g].channels;
        m_channels.insert(key, {*g, int(channels.size())});
        channels.append(Channel{name, group, {address}});
    }

    QList<ChannelList> take() { return std::move(m_groups); }

private:
    QList<ChannelList> m_groups;
    QHash<QString, int> m_groupIndex;
    QHash<std::pair<QString, QString>, std::pair<int, int>> m_channels;
};

// Everything before the first "#", then before the first "(", then before the first "[".
QStringView cutName(QStringView name)
{
    for (const QChar stop : {u'#', u'(', u'['}) {
        const qsizetype at = name.indexOf(stop);
        if (at >= 0)
            name = name.left(at);
    }
    return name.trimmed();
}

// The sealed piece runs from the first marker to the next one or the end; it must be strict
// base64, so anything after it (a line break included) makes it unreadable.
QString unseal(const QString &text, qsizetype markerAt)
{
    const qsizetype start = markerAt + kSealMarker.size();
    const qsizetype end = text.indexOf(kSealMarker, start);
    return aesDecode(text.mid(start, end < 0 ? -1 : end - start));
}

QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines = text.split(u'\n');
    // A CRLF text reads exactly like its LF form.
    for (QStringView &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

bool isDirective(QStringView line)
{
    const QStringView t = line.trimmed();
    return t.startsWith(u'#') && !t.contains(kExtinf);
}

void parseM3u(const QList<QStringView> &lines, const QString &defaultGroup, Collector &out)
{
    const qsizetype count = lines.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView line = lines[i];
        if (!line.contains(kExtinf))
            continue;

        // Player options (#EXTVLCOPT, #KODIPROP, #EXTGRP …) may sit between the entry and its
        // address.
        qsizetype a = i + 1;
        while (a < count && isDirective(lines[a]))
            ++a;
        // An entry without an address line, or followed straight by the next entry, has no
        // address; it is skipped and the rest of the list still counts.
        if (a >= count || lines[a].isEmpty() || lines[a].contains(kExtinf))
            continue;

        const qsizetype comma = line.lastIndexOf(u',');
        const QStringView name = cutName(comma < 0 ? line : line.mid(comma + 1));

        QString group = defaultGroup;
        if (const qsizetype open = line.indexOf(kGroupTitle); open >= 0) {
            const qsizetype start = open + kGroupTitle.size();
            const qsizetype close = line.indexOf(u'"', start);
            group = line.mid(start, close < 0 ? -1 : close - start).toString();
        }

        const QStringView address = lines[a].trimmed();
        if (!name.isEmpty() && !address.isEmpty())
            out.record(name.toString(), group, address.toString());
    }
}

void parsePlain(const QList<QStringView> &lines, const QString &defaultGroup, Collector &out)
{
    for (const QStringView line : lines) {
        const QList<QStringView> pieces = line.split(u',');
        if ((pieces.size() != 2 && pieces.size() != 3) || !pieces.last().contains(u"://"))
            continue;
        const QStringView name = cutName(pieces[0]);
        const QStringView address = pieces.last().trimmed();
        if (name.isEmpty() || address.isEmpty())
            continue;
        const QString group = pieces.size() == 3 ? pieces[1].trimmed().toString() : defaultGroup;
        out.record(name.toString(), group, address.toString());
    }
}

} // namespace

QString PlaylistParser::defaultGroupName(bool chinese)
{
    return chinese ? u"未分组"_s : u"Undefined Group"_s;
}

QList<ChannelList> PlaylistParser::_getChannels(const QString &text, const QString &defaultGroupName)
{
    const qsizetype markerAt = text.indexOf(kSealMarker);
    const QString working = markerAt >= 0 ? unseal(text, markerAt) : text;

    const QList<QStringView> lines = splitLines(working);
    Collector collector;
    if (working.contains(kExtinf))
        parseM3u(lines, defaultGroupName, collector);
    else
        parsePlain(lines, defaultGroupName, collector);
    return collector.take();
}

QString PlaylistParser::toJson(const QList<ChannelList> &groups)
{
    return ChannelList::listToJson(groups);
}
