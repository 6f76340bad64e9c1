// Times what a user waits for when choosing a WebDAV folder of many entries: from opening its
// browser page to its first row painted, beside a plain Depth 1 PROPFIND with curl of the same
// rclone folder; then the resident memory with the folder shown.
//   bench_webdav_browse [--entries N] [--runs N]

#include "ProcessClock.h"

#include "app/MyApp.h"
#include "controls/FocusList.h"
#include "controls/Navigator.h"
#include "files/NetworkFilesPage.h"
#include "support/TestSupport.h"
#include "support/WebdavServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

// Notes the first paint of a row of the top browser page.
class RowPainted final : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == u"fileRow"_s)
            painted = true;
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int entries = 5000;
    int runs = 9;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--entries"_s)
            entries = args[i + 1].toInt();
        else if (args[i] == u"--runs"_s)
            runs = args[i + 1].toInt();
    }
    TestSupport::isolateStandardPaths();
    QTemporaryDir dir;
    for (int i = 0; i < entries; ++i) {
        QFile f(dir.filePath(u"clip %1 #%2.mp4"_s.arg(i, 5, 10, QLatin1Char('0')).arg(i % 7)));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
    }
    WebdavServer server;
    if (!server.start(dir.path(), u"u"_s, u"p"_s, u"/dav"_s)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.lastError()));
        return 1;
    }
    std::vector<double> curlTimes;
    for (int r = 0; r < runs; ++r) {
        QProcess curl;
        curl.start(u"curl"_s, {u"-s"_s, u"-o"_s, u"/dev/null"_s, u"-w"_s, u"%{time_total}"_s, u"-u"_s, u"u:p"_s,
                               u"-X"_s, u"PROPFIND"_s, u"-H"_s, u"Depth: 1"_s, server.address() + u"/"_s});
        curl.waitForFinished(60000);
        curlTimes.push_back(curl.readAllStandardOutput().trimmed().toDouble() * 1000);
    }

    auto root = TestSupport::startRoot();
    RowPainted watcher;
    app.installEventFilter(&watcher);
    const NetworkFolder source{.name = u"Big"_s, .networkAddress = server.address(), .path = QString(),
                               .userName = u"u"_s, .password = u"p"_s, .protocol = NetworkFolder::webdav,
                               .type = NetworkFolder::movie};
    std::vector<double> pageTimes;
    double rss = 0;
    for (int r = 0; r < runs; ++r) {
        watcher.painted = false;
        QElapsedTimer timer;
        timer.start();
        Navigator::instance().open(Screen::NetworkFolder, QVariant::fromValue(BrowseFolder::root(source)));
        auto *page = qobject_cast<NetworkFilesPage *>(Navigator::instance().top());
        while (!(page->loaded() && watcher.painted) && timer.elapsed() < 60000)
            app.processEvents(QEventLoop::WaitForMoreEvents, 5);
        pageTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        rss = residentMiB();
        Navigator::instance().pop();
        app.processEvents();
    }
    const double c = median(curlTimes);
    const double p = median(pageTimes);
    std::printf("%d entries: curl PROPFIND %.1f ms, browser page to first row painted %.1f ms, ratio %.2f; "
                "resident %.1f MiB with the folder shown\n",
                entries, c, p, c > 0 ? p / c : 0.0, rss);
    return 0;
}
