#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ctime>
#include <unistd.h>

// Milliseconds since this process was started: from TARVIX_BENCH_LAUNCH_NS (the wall clock in
// nanoseconds, set by the script just before it starts the program) when given, else from the
// kernel's record of its start time, which counts in clock ticks (10 ms).
inline double msSinceProcessStart()
{
    if (const QByteArray launch = qgetenv("TARVIX_BENCH_LAUNCH_NS"); !launch.isEmpty()) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - launch.toDouble()) / 1e6;
    }
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Field 22 (starttime) follows the command name, which may hold spaces: count after ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Resident memory of this process in MiB.
inline double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}
