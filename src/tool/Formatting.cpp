/*
 * Turns byte counts, dates and play times into display texts with plain arithmetic and QString
 * formatting; nothing is shared between calls.
 */
#include "tool/Formatting.h"

#include <algorithm>
#include <array>
#include <cmath>

QString formatFileSize(qint64 bytes)
{
    static constexpr std::array<const char *, 7> units{"B", "KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1)
        return QStringLiteral("0B");
    const double n = double(bytes);
    // qint64 ends below 1024^7, but the logarithm may round up next to a power.
    const int i = std::min(int(std::floor(std::log(n) / std::log(1024.0))), int(units.size()) - 1);
    const double value = n / std::pow(1024.0, i);
    return QString::number(qint64(std::floor(value + 0.5))) + QLatin1String(units[std::size_t(i)]);
}

QString formatDate(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    return time.toString(QStringLiteral("yyyy-MM-dd"));
}

QString durationFomat(std::chrono::milliseconds duration)
{
    const qint64 seconds = std::max<qint64>(0, duration.count() / 1000);
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // 3725000 ms is 3725 s: hours "01", minutes "02", seconds "05", giving "01:02:05".
    const QString hours = two(seconds / 3600 % 60);
    const QString rest = two(seconds / 60 % 60) + u':' + two(seconds % 60);
    return hours == QLatin1String("00") ? rest : hours + u':' + rest;
}
