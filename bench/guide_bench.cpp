// bench_guide [--programmes N] [--channels N] [--days N] [--title-chars N] [--gzip]
// Reads a generated XMLTV guide of N programmes (500,000 by default, spread over a week on
// 1,000 channels, about 60 MB as text) as the live player does, keeping a day's window, and
// prints the time taken and the peak resident memory of the process. The guide is written to
// a temporary file first, streaming, so the peak is the reading's. --days 1 puts every
// programme inside the window, where the limits on what a guide keeps hold memory down;
// --title-chars N pads each title to N letters.

#include "core/XmltvGuide.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QFileInfo>

#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray stamp(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1() + " +0000";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int programmes = 500000;
    int channels = 1000;
    int days = 7;
    int titleChars = 0;
    bool zipped = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--programmes" && i + 1 < args.size())
            programmes = args[++i].toInt();
        else if (args[i] == u"--channels" && i + 1 < args.size())
            channels = args[++i].toInt();
        else if (args[i] == u"--days" && i + 1 < args.size())
            days = std::max(1, args[++i].toInt());
        else if (args[i] == u"--title-chars" && i + 1 < args.size())
            titleChars = std::max(0, args[++i].toInt());
        else if (args[i] == u"--gzip")
            zipped = true;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(zipped ? QStringLiteral("guide.xml.gz") : QStringLiteral("guide.xml"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const int perChannel = programmes / channels;
    const qint64 step = std::max<qint64>(1, qint64(days) * 86400 / perChannel);   // from a day ago, or the window's start
    const qint64 first = days > 1 ? now - 86400 : now - 3600;
    const QByteArray padding(titleChars, 'x');
    {
        gzFile gz = zipped ? gzopen(path.toLocal8Bit().constData(), "wb6") : nullptr;
        QFile plain(path);
        if (!zipped && !plain.open(QIODevice::WriteOnly))
            return 1;
        const auto write = [&](const QByteArray &bytes) {
            if (gz)
                gzwrite(gz, bytes.constData(), unsigned(bytes.size()));
            else
                plain.write(bytes);
        };
        write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"bench\">\n");
        for (int c = 0; c < channels; ++c)
            write("<channel id=\"ch" + QByteArray::number(c) + ".tv\"><display-name>Channel " + QByteArray::number(c)
                  + "</display-name><icon src=\"http://logos/" + QByteArray::number(c) + ".png\"/></channel>\n");
        for (int c = 0; c < channels; ++c) {
            for (int p = 0; p < perChannel; ++p) {
                const qint64 start = first + p * step;
                write("<programme start=\"" + stamp(start) + "\" stop=\"" + stamp(start + step) + "\" channel=\"ch"
                      + QByteArray::number(c) + ".tv\"><title>Show " + QByteArray::number(p) + padding
                      + "</title></programme>\n");
            }
        }
        write("</tv>\n");
        if (gz)
            gzclose(gz);
    }
    const qint64 bytes = QFileInfo(path).size();
    const long before = peakKiB();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuMs();
    XmltvGuide guide;
    const bool ok = guide.read(file, XmltvGuide::windowAround(now));
    const qint64 ms = timer.elapsed();
    const double cpu = cpuMs() - cpuBefore;
    std::printf("guide of %d programmes on %d channels, %.1f MB%s: read in %lld ms (%.0f ms of CPU), %lld kept%s;"
                " peak resident %.1f MB (%.1f MB before reading)\n",
                perChannel * channels, channels, bytes / 1e6, zipped ? " gzip" : "", static_cast<long long>(ms), cpu,
                static_cast<long long>(guide.programmeCount()), ok ? "" : " (read failed)", peakKiB() / 1024.0,
                before / 1024.0);
    return ok ? 0 : 1;
}
