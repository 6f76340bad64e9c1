// Times the playlist parser on a generated m3u of about 2 MiB and 20,000 entries (with
// groups, option lines and repeated channels that merge), and on the same channels as a
// plain list. Prints MB/s and the median milliseconds per parse.
//   bench_playlist_parser [--runs N] [--write FILE [--mib N]]
// (--write only writes the m3u, or one of about N MiB made the same way, and exits)

#include "core/PlaylistParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEntries = 20000;
constexpr int kGroups = 40;

// Every eighth entry repeats an earlier channel with another address; every fifth carries
// a player option line between entry and address.
QString makeM3u(int entries = kEntries)
{
    QString text = u"#EXTM3U x-tvg-url=\"http://epg.example/guide.xml\"\n"_s;
    text.reserve(qsizetype(entries) * 110);
    for (int i = 0; i < entries; ++i) {
        const int ch = i % 8 == 7 ? i / 2 : i;
        const int group = ch % kGroups;
        text += u"#EXTINF:-1 group-title=\"Group %2\",Channel %1 (HD)\n"_s
                    .arg(ch).arg(group);
        if (i % 5 == 0)
            text += u"#EXTVLCOPT:http-user-agent=Tarvix/1.0\n"_s;
        text += u"http://tv.example/live/%1/%2.m3u8\n"_s.arg(ch).arg(i);
    }
    return text;
}

QString makePlain()
{
    QString text;
    text.reserve(1200000);
    for (int i = 0; i < kEntries; ++i) {
        const int ch = i % 8 == 7 ? i / 2 : i;
        text += u"Channel %1,Group %2,http://tv.example/live/%1/%3.m3u8\n"_s
                    .arg(ch).arg(ch % kGroups).arg(i);
    }
    return text;
}

struct Timing {
    double wallMs = 0;   // median
    double cpuMs = 0;    // median CPU time of this thread: what the work costs on a busy machine
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

Timing medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        work();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

void report(const char *label, const QString &text, int runs)
{
    const double mib = double(text.toUtf8().size()) / (1024.0 * 1024.0);
    const QString group = PlaylistParser::defaultGroupName(false);
    qsizetype channels = 0;
    qsizetype groups = 0;
    const Timing parse = medianMs(runs, [&] {
        const auto result = PlaylistParser::_getChannels(text, group);
        groups = result.size();
        channels = 0;
        for (const auto &g : result)
            channels += g.channels.size();
    });
    const auto parsed = PlaylistParser::_getChannels(text, group);
    const Timing json = medianMs(runs, [&] { Q_UNUSED(PlaylistParser::toJson(parsed)); });
    const Timing parseAndJson = medianMs(runs, [&] {
        Q_UNUSED(PlaylistParser::toJson(PlaylistParser::_getChannels(text, group)));
    });
    // What activating a list runs before sealing: the parse and the stored JSON in one step.
    const Timing stored = medianMs(runs, [&] { Q_UNUSED(PlaylistParser::storedJson(text, group)); });
    std::printf("%-6s %.2f MiB, %lld lines -> %lld groups, %lld channels (medians: wall, thread CPU)\n", label, mib,
                qlonglong(text.count(u'\n')), qlonglong(groups), qlonglong(channels));
    const auto line = [mib](const char *what, const Timing &t) {
        std::printf("       %-12s %7.2f ms  %7.2f ms CPU  %7.1f MiB/s\n", what, t.wallMs, t.cpuMs, mib / (t.wallMs / 1000.0));
    };
    line("parse", parse);
    line("JSON text", json);
    line("parse + JSON", parseAndJson);
    line("stored JSON", stored);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int runs = 11;
    QString writeTo;
    int mib = 0;
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--runs"_s)
            runs = std::max(1, args[i + 1].toInt());
        if (args[i] == u"--write"_s)
            writeTo = args[i + 1];
        if (args[i] == u"--mib"_s)
            mib = std::max(1, args[i + 1].toInt());
    }
    if (!writeTo.isEmpty()) {
        QFile file(writeTo);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // The 2 MiB list holds kEntries entries; a larger one grows in proportion.
        const int entries = mib > 0 ? int(qint64(kEntries) * mib / 2) : kEntries;
        file.write(makeM3u(entries).toUtf8());
        return 0;
    }
    std::printf("%d runs each\n", runs);
    report("m3u", makeM3u(), runs);
    report("plain", makePlain(), runs);
    return 0;
}
