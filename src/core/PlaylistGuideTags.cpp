#include "core/PlaylistGuideTags.h"

#include "core/PlaylistParser.h"

#include "tool/JsonText.h"

#include <QJsonArray>
#include <QUrl>

using namespace Qt::StringLiterals;

PlaylistGuideTags PlaylistGuideTags::read(const QString &text, const QString &defaultGroupName)
{
    PlaylistGuideTags tags;
    const QByteArray utf8 = text.toUtf8();
    QByteArray unsealed;
    const QByteArrayView readable = PlaylistParser::readable(utf8, unsealed);

    // The header line: the first line that starts with "#EXTM3U".
    qsizetype from = 0;
    while (from < readable.size()) {
        qsizetype end = readable.indexOf('\n', from);
        if (end < 0)
            end = readable.size();
        const QByteArrayView line = readable.sliced(from, end - from).trimmed();
        from = end + 1;
        if (!line.startsWith("#EXTM3U"))
            continue;
        for (const char *key : {"x-tvg-url", "url-tvg", "tvg-url"}) {
            const QString value = QString::fromUtf8(PlaylistIndex::attribute(line, key));
            for (const QString &piece : value.split(u',', Qt::SkipEmptyParts)) {
                const QString address = piece.trimmed();
                if (!address.isEmpty() && !tags.guideUrls.contains(address))
                    tags.guideUrls.append(address);
            }
        }
        tags.logoBase = QString::fromUtf8(PlaylistIndex::attribute(line, "url-logos"));
        break;
    }
    tags.channels = PlaylistIndex(readable, defaultGroupName, PlaylistIndex::Tags::Keep).taggedChannels();
    return tags;
}

QString PlaylistGuideTags::logoUrl(const PlaylistIndex::TaggedChannel &channel) const
{
    const QString &logo = channel.logo;
    if (logo.isEmpty())
        return {};
    if (logo.contains(u"://"))
        return logo;
    if (logoBase.isEmpty())
        return {};
    QString base = logoBase;
    if (!base.endsWith(u'/'))
        base.append(u'/');
    return QUrl(base).resolved(QUrl(logo)).toString();
}

bool PlaylistGuideTags::isEmpty() const
{
    if (!guideUrls.isEmpty() || !logoBase.isEmpty())
        return false;
    for (const PlaylistIndex::TaggedChannel &c : channels) {
        if (!c.tvgId.isEmpty() || !c.tvgName.isEmpty() || !c.logo.isEmpty())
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
        if (c.tvgId.isEmpty() && c.tvgName.isEmpty() && c.logo.isEmpty())
            continue;
        tagged.append(u'[' + QStringList{JsonText::quote(c.group), JsonText::quote(c.name), JsonText::quote(c.tvgId),
                                         JsonText::quote(c.tvgName), JsonText::quote(c.logo)}
                                 .join(u',')
                      + u']');
    }
    return uR"({"guide":[)"_s + guides.join(u',') + uR"(],"logos":)"_s + JsonText::quote(logoBase)
        + uR"(,"channels":[)"_s + tagged.join(u',') + u"]}"_s;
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
        if (a.size() != 5)
            continue;
        tags.channels.append({a[0].toString(), a[1].toString(), a[2].toString(), a[3].toString(), a[4].toString()});
    }
    return tags;
}

PlaylistIndex::TaggedChannel PlaylistGuideTags::tagsOf(const QString &group, const QString &name) const
{
    for (const PlaylistIndex::TaggedChannel &c : channels) {
        if (c.name == name && c.group == group)
            return c;
    }
    return {group, name, {}, {}, {}};
}
