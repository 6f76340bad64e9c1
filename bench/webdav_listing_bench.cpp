// Times a WebDAV folder of many entries: a plain Depth 1 PROPFIND with curl against the
// client's listing (request, parse, area filter) on the same rclone folder.
// Prints the median milliseconds of each and their ratio.
//   bench_webdav_listing [--entries N] [--runs N]

#include "core/FileKinds.h"
#include "core/WebdavClient.h"
#include "support/WebdavServer.h"
#include "WebdavBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int entries = 5000;
    int runs = 9;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--entries"_s)
            entries = args[i + 1].toInt();
        else if (args[i] == u"--runs"_s)
            runs = args[i + 1].toInt();
    }

    QTemporaryDir dir;
    if (!fillFolder(dir, entries))
        return 1;
    WebdavServer server;
    if (!server.start(dir.path(), u"u"_s, u"p"_s, u"/dav"_s)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.lastError()));
        return 1;
    }
    const QString url = server.address() + u"/"_s;

    std::vector<double> curlTimes;
    for (int r = 0; r < runs; ++r) {
        curlTimes.push_back(curlPropfindMs(url, u"u:p"_s));
    }

    const WebdavClient client(server.address(), u"u"_s, u"p"_s);
    std::vector<double> clientTimes;
    qsizetype shown = 0;
    for (int r = 0; r < runs; ++r) {
        QObject context;
        std::optional<WebdavClient::Listing> listing;
        QElapsedTimer timer;
        timer.start();
        client.list(u""_s, &context, [&](const WebdavClient::Listing &l) {
            listing = l;
            shown = FileKinds::shownEntries(l.entries, u"Movie"_s).size();
            clientTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
            app.quit();
        });
        app.exec();
        if (!listing || listing->outcome != WebdavClient::Outcome::Ok) {
            std::fprintf(stderr, "listing failed\n");
            return 1;
        }
    }
    const double c = median(curlTimes);
    const double l = median(clientTimes);
    std::printf("%d entries (%lld shown): curl PROPFIND %.1f ms, client listing %.1f ms, ratio %.2f\n",
                entries, qlonglong(shown), c, l, c > 0 ? l / c : 0.0);
    return 0;
}
