/*
 * Extracts guide, logo and catch-up tags from a channel-list text and keeps them as compact JSON
 * beside the stored list. read takes the header attributes from the first "#EXTM3U" line and the
 * per-channel tags from a PlaylistIndex built with tags kept. toJson writes the tags and fromJson
 * reads them back, matching catch-up and number entries to channels by group and name. logoUrl,
 * catchupOf and tagsOf answer the lookups for a single channel.
 */
#include "core/PlaylistGuideTags.h"

#include "core/PlaylistParser.h"

#include "tool/JsonText.h"

#include <QHash>
#include <QJsonArray>
#include <QUrl>

using namespace Qt::StringLiterals;

PlaylistGuideTags PlaylistGuideTags::read(const QString &text, const QString &defaultGroupName)
{
    PlaylistGuideTags tags;
    const QByteArray utf8 = text.toUtf8();
    QByteArray unsealed;
    // readable is a view, so utf8 and unsealed stay as locals for as long as it and the index
    // built on it are used.
    const QByteArrayView readable = PlaylistParser::readable(utf8, unsealed);

    // The header line: the first line that starts with "#EXTM3U".
    qsizetype from = 0;
    // Only the first header line counts: lines before it are skipped, and the loop breaks right
    // after it.
    while (from < readable.size()) {
        qsizetype end = readable.indexOf('\n', from);
        if (end < 0)
            end = readable.size();
        const QByteArrayView line = readable.sliced(from, end - from).trimmed();
        from = end + 1;
        if (!line.startsWith("#EXTM3U"))
            continue;
        // All three key spellings are read, and each value may list several addresses; they are
        // split at commas, trimmed and kept once each in first-seen order, so tvg-url="a, b,a"
        // gives a and b.
        for (const char *key : {"x-tvg-url", "url-tvg", "tvg-url"}) {
            const QString value = QString::fromUtf8(PlaylistIndex::attribute(line, key));
            for (const QString &piece : value.split(u',', Qt::SkipEmptyParts)) {
                const QString address = piece.trimmed();
                if (!address.isEmpty() && !tags.guideUrls.contains(address))
                    tags.guideUrls.append(address);
            }
        }
        tags.logoBase = QString::fromUtf8(PlaylistIndex::attribute(line, "url-logos"));
        tags.headerCatchup = PlaylistIndex::catchupTagsOf(line);
        break;
    }
    // Tags::Keep makes the index record each entry's tvg and catch-up attributes; channels come
    // out group by group, as taggedChannels orders them.
    tags.channels = PlaylistIndex(readable, defaultGroupName, PlaylistIndex::Tags::Keep).taggedChannels();
    return tags;
}

QString PlaylistGuideTags::logoUrl(const PlaylistIndex::TaggedChannel &channel) const
{
    const QString &logo = channel.logo;
    if (logo.isEmpty())
        return {};
    // Anything holding a scheme separator counts as a full address and is returned unchanged.
    if (logo.contains(u"://"))
        return logo;
    if (logoBase.isEmpty())
        return {};
    QString base = logoBase;
    if (!base.endsWith(u'/'))
        base.append(u'/');
    return QUrl(base).resolved(QUrl(logo)).toString();
}

namespace {

QStringList catchupValues(const ChannelCatchup::Tags &t)
{
    return {t.catchup, t.catchupType, t.source, t.days, t.correction, t.timeshift, t.tvgRec};
}

QString quotedJoin(const QStringList &texts)
{
    QStringList quoted;
    for (const QString &text : texts)
        quoted.append(JsonText::quote(text));
    return quoted.join(u',');
}

ChannelCatchup::Tags catchupFrom(const QJsonArray &a, qsizetype from)
{
    // An index past the end gives an undefined QJsonValue, whose toString() is empty; callers
    // check the array size first.
    const auto at = [&](qsizetype k) { return a.at(from + k).toString(); };
    return {at(0), at(1), at(2), at(3), at(4), at(5), at(6)};
}

} // namespace

ChannelCatchup PlaylistGuideTags::catchupOf(const PlaylistIndex::TaggedChannel &channel) const
{
    return ChannelCatchup::resolve(channel.catchup, headerCatchup);
}

bool PlaylistGuideTags::isEmpty() const
{
    if (!guideUrls.isEmpty() || !logoBase.isEmpty() || !headerCatchup.isEmpty())
        return false;
    for (const PlaylistIndex::TaggedChannel &c : channels) {
        if (!c.tvgId.isEmpty() || !c.tvgName.isEmpty() || !c.logo.isEmpty() || !c.catchup.isEmpty()
            || !c.number.isEmpty())
            return false;
    }
    return true;
}

QString PlaylistGuideTags::toJson() const
{
    QStringList guides;
    for (const QString &url : guideUrls)
        guides.append(JsonText::quote(url));
    QStringList tagged;
    for (const PlaylistIndex::TaggedChannel &c : channels) {
        // Channels with no tvg-id, tvg-name or logo are left out of "channels"; their catch-up or
        // number still goes into the later arrays.
        if (c.tvgId.isEmpty() && c.tvgName.isEmpty() && c.logo.isEmpty())
            continue;
        tagged.append(u'[' + QStringList{JsonText::quote(c.group), JsonText::quote(c.name), JsonText::quote(c.tvgId),
                                         JsonText::quote(c.tvgName), JsonText::quote(c.logo)}
                                 .join(u',')
                      + u']');
    }
    QString json = uR"({"guide":[)"_s + guides.join(u',') + uR"(],"logos":)"_s + JsonText::quote(logoBase)
        + uR"(,"channels":[)"_s + tagged.join(u',') + u']';
    QStringList catchup;
    for (const PlaylistIndex::TaggedChannel &c : channels) {
        if (!c.catchup.isEmpty())
            catchup.append(u'[' + quotedJoin(QStringList{c.group, c.name} + catchupValues(c.catchup)) + u']');
    }
    // Both catch-up arrays are written together, and only when some catch-up value exists, so
    // lists without catch-up keep the shorter form.
    if (!headerCatchup.isEmpty() || !catchup.isEmpty()) {
        json += uR"(,"catchupHeader":[)"_s + quotedJoin(catchupValues(headerCatchup)) + uR"(],"catchup":[)"_s
            + catchup.join(u',') + u']';
    }
    QStringList numbers;
    for (const PlaylistIndex::TaggedChannel &c : channels) {
        if (!c.number.isEmpty())
            numbers.append(u'[' + quotedJoin({c.group, c.name, c.number}) + u']');
    }
    if (!numbers.isEmpty())
        json += uR"(,"numbers":[)"_s + numbers.join(u',') + u']';
    return json + u'}';
}

PlaylistGuideTags PlaylistGuideTags::fromJson(const QJsonObject &object)
{
    PlaylistGuideTags tags;
    for (const QJsonValue &url : object.value(u"guide"_s).toArray()) {
        if (url.isString() && !url.toString().isEmpty())
            tags.guideUrls.append(url.toString());
    }
    tags.logoBase = object.value(u"logos"_s).toString();
    for (const QJsonValue &entry : object.value(u"channels"_s).toArray()) {
        const QJsonArray a = entry.toArray();
        // Entries of any other size are skipped.
        if (a.size() != 5)
            continue;
        tags.channels.append({a[0].toString(), a[1].toString(), a[2].toString(), a[3].toString(), a[4].toString(), {}, {}});
    }
    const QJsonArray header = object.value(u"catchupHeader"_s).toArray();
    // A header of any size other than 7 leaves the empty default catch-up tags.
    if (header.size() == 7)
        tags.headerCatchup = catchupFrom(header, 0);
    const QJsonArray catchup = object.value(u"catchup"_s).toArray();
    const QJsonArray numbers = object.value(u"numbers"_s).toArray();
    if (catchup.isEmpty() && numbers.isEmpty())
        return tags;
    // Maps (group, name) to a channel's position so catch-up and number entries can find it; a
    // repeated pair overwrites the earlier position in the map.
    QHash<std::pair<QString, QString>, qsizetype> byName;
    for (qsizetype i = 0; i < tags.channels.size(); ++i)
        byName.insert({tags.channels[i].group, tags.channels[i].name}, i);
    // The channel of an entry [group, name, …] of size values, made when it had no other tag.
    const auto channelOf = [&](const QJsonValue &entry, qsizetype size) -> PlaylistIndex::TaggedChannel * {
        const QJsonArray a = entry.toArray();
        if (a.size() != size)
            return nullptr;
        const std::pair<QString, QString> key{a[0].toString(), a[1].toString()};
        qsizetype at = byName.value(key, -1);
        if (at < 0) {
            at = tags.channels.size();
            // A channel that had only catch-up or a number was left out of "channels" by toJson,
            // so it is created here and registered for the numbers loop.
            tags.channels.append({key.first, key.second, {}, {}, {}, {}, {}});
            byName.insert(key, at);
        }
        // The pointer is used at once, before a later append could move the list's storage.
        return &tags.channels[at];
    };
    for (const QJsonValue &entry : catchup) {
        // Size 9 is group, name and the seven catch-up values, which start at index 2.
        if (PlaylistIndex::TaggedChannel *c = channelOf(entry, 9))
            c->catchup = catchupFrom(entry.toArray(), 2);
    }
    for (const QJsonValue &entry : numbers) {
        if (PlaylistIndex::TaggedChannel *c = channelOf(entry, 3))
            c->number = entry.toArray().at(2).toString();
    }
    return tags;
}

PlaylistIndex::TaggedChannel PlaylistGuideTags::tagsOf(const QString &group, const QString &name) const
{
    // Linear search in which the first match wins.
    for (const PlaylistIndex::TaggedChannel &c : channels) {
        if (c.name == name && c.group == group)
            return c;
    }
    return {group, name, {}, {}, {}, {}, {}};
}
