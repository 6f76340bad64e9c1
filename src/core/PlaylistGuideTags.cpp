#include "core/PlaylistGuideTags.h"

#include "core/PlaylistParser.h"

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
