/*
 * Builds the sample albums and songs declared in the header: album k gets a numbered title, the
 * shared artist and a cover URL on the configured sample image host, and bundledCover maps such a
 * URL back to a packaged resource.
 */
#include "core/MusicSamples.h"

#include "tool/BuildSettings.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace MusicSamples {

QString artistName()
{
    return u"测试歌手"_s;
}

QString songDuration()
{
    return u"03:25"_s;
}

int coverNumber(int k)
{
    // The double modulo keeps k of 0 or below in range: k = 1 gives 7, k = 6 gives 12, k = 7 gives
    // 7 again, and k = 0 gives 12.
    return ((k - 1) % coverCount + coverCount) % coverCount + firstCover;
}

QString coverUrl(int n)
{
    QString host = BuildSettings::instance().sampleImageHost;
    while (host.endsWith(u'/'))
        host.chop(1);
    return host + u"/test/image/"_s + QString::number(n) + u".jpg"_s;
}

QString bundledCover(const QString &coverUrl)
{
    const QString path = QUrl(coverUrl).path();
    if (!path.startsWith(u"/test/image/"_s) || path.contains(u".."_s))
        return {};
    return u":/assets"_s + path;
}

Music album(int k)
{
    return {u"测试专辑"_s + QString::number(k), coverUrl(coverNumber(k)), artistName()};
}

QList<Music> albums(int count)
{
    QList<Music> list;
    for (int k = 1; k <= count; ++k)
        list << album(k);
    return list;
}

QList<MusicItem> songs()
{
    QList<MusicItem> list;
    for (int k = 1; k <= songCount; ++k)
        list << MusicItem{QString::number(k) + u" 歌曲"_s + QString::number(k), QString()};
    return list;
}

} // namespace MusicSamples
