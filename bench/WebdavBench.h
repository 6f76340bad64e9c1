#pragma once

// What the WebDAV benchmarks share: a folder of many entries, the median, and curl's plain
// Depth 1 PROPFIND as the yardstick.

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

inline double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

// Fills dir with n empty video files; false when one cannot be written.
inline bool fillFolder(const QTemporaryDir &dir, int n)
{
    for (int i = 0; i < n; ++i) {
        QFile f(dir.filePath(QStringLiteral("clip %1 #%2.mp4").arg(i, 5, 10, QLatin1Char('0')).arg(i % 7)));
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

// Milliseconds curl takes for a Depth 1 PROPFIND of url with the login user:password.
inline double curlPropfindMs(const QString &url, const QString &login)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                QStringLiteral("%{time_total}"), QStringLiteral("-u"), login, QStringLiteral("-X"),
                QStringLiteral("PROPFIND"), QStringLiteral("-H"), QStringLiteral("Depth: 1"), url});
    curl.waitForFinished(60000);
    return curl.readAllStandardOutput().trimmed().toDouble() * 1000;
}
