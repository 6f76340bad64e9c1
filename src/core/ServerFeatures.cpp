/*
 * Reads a server's public information into ServerFeatures. The product name picks the dialect, and
 * atLeast compares only the first two dotted numbers of the version against each feature's
 * threshold.
 */
#include "core/ServerFeatures.h"

#include <QStringList>

using namespace Qt::StringLiterals;

bool ServerFeatures::atLeast(const QString &version, int major, int minor)
{
    const QStringList parts = version.trimmed().split(u'.');
    if (parts.size() < 2)
        return false;
    int numbers[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        // Any part that is not a plain number, such as "x" or "-1", makes the whole version
        // unreadable. So "10.x" gives false for every threshold.
        if (!ok || numbers[i] < 0)
            return false;
    }
    // The rest may carry a build or a suffix ("10.11.0-rc1"); only the first two decide.
    return numbers[0] != major ? numbers[0] > major : numbers[1] >= minor;
}

ServerFeatures ServerFeatures::fromPublicInfo(const QJsonObject &info)
{
    ServerFeatures f;
    f.version = info.value("Version"_L1).toString();
    const QString product = info.value("ProductName"_L1).toString();
    // Any other product name leaves product Unknown and every version-gated feature off. nextUp
    // and playedMarks keep their default true.
    if (product.contains(u"Jellyfin"_s, Qt::CaseInsensitive)) {
        f.product = Product::Jellyfin;
        f.quickConnect = atLeast(f.version, 10, 9);
        f.trickplay = f.quickConnect;
        f.mediaSegments = atLeast(f.version, 10, 10);
    } else if (product.isEmpty() && info.contains("Version"_L1)) {
        f.product = Product::Emby;
        f.chapterMarkers = atLeast(f.version, 4, 8);
        f.trickplay = f.chapterMarkers;
    }
    return f;
}
