// Times a WebDAV folder of many entries: a plain Depth 1 PROPFIND with curl, the same request
// through a bare QNetworkAccessManager (the body read, nothing parsed: the floor of a Qt
// program), and the client's listing (request, parse, area filter) on the same rclone folder.
// Prints the median milliseconds of each and their ratios.
//   bench_webdav_listing [--entries N] [--runs N]

#include "core/FileKinds.h"
#include "core/WebdavClient.h"
#include "support/WebdavServer.h"
#include "WebdavBench.h"
#include "Waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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

    // The same request through Qt's network layer alone, on a manager kept across runs as the
    // client keeps its own.
    QNetworkAccessManager manager;
    std::vector<double> bareTimes;
    for (int r = 0; r < runs; ++r) {
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("Authorization", "Basic " + QByteArray("u:p").toBase64());
        request.setRawHeader("Depth", "1");
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = manager.sendCustomRequest(request, "PROPFIND");
        QByteArray body;
        while (!reply->isFinished()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            body += reply->readAll();
        }
        body += reply->readAll();
        bareTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        reply->deleteLater();
        if (body.isEmpty()) {
            std::fprintf(stderr, "bare PROPFIND got nothing\n");
            return 1;
        }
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
    const double b = median(bareTimes);
    const double l = median(clientTimes);
    std::printf("%d entries (%lld shown): curl PROPFIND %.1f ms, bare Qt PROPFIND %.1f ms, client listing %.1f ms, "
                "ratio to curl %.2f, to bare Qt %.2f\n",
                entries, qlonglong(shown), c, b, l, c > 0 ? l / c : 0.0, b > 0 ? l / b : 0.0);
    const QByteArray wait = "WebDAV listing of " + QByteArray::number(entries) + " entries (request and reading)";
    reportWait(wait.constData(), l, "ms", "bare Qt PROPFIND", b, "report");
    return 0;
}
