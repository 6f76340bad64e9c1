// Times what a user waits for when choosing a WebDAV folder of many entries: from opening its
// browser page to its first row painted, beside a plain Depth 1 PROPFIND with curl of the same
// rclone folder; then the resident memory with the folder shown.
//   bench_webdav_browse [--entries N] [--runs N]

#include "Drawing.h"
#include "EventLoop.h"
#include "ProcessClock.h"

#include "app/MyApp.h"
#include "controls/FocusList.h"
#include "controls/Navigator.h"
#include "files/NetworkFilesPage.h"
#include "files/Screens.h"
#include "player/MpvLibrary.h"
#include "support/TestSupport.h"
#include "support/WebdavServer.h"
#include "tool/StepTrace.h"
#include "WebdavBench.h"
#include "Waits.h"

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

// Notes the first paint of a row of the top browser page.
class RowPainted final : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->objectName() == u"fileRow"_s) {
            StepTrace::mark("bench: first row painted");
            painted = true;
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // As the program runs: one malloc arena.
    MpvLibrary::useOneAllocatorArena();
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
    if (!fillFolder(dir, entries))
        return 1;
    WebdavServer server;
    if (!server.start(dir.path(), u"u"_s, u"p"_s, u"/dav"_s)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.lastError()));
        return 1;
    }
    std::vector<double> curlTimes;
    for (int r = 0; r < runs; ++r) {
        curlTimes.push_back(curlPropfindMs(server.address() + u"/"_s, u"u:p"_s));
    }

    // Video drawn as the program chooses here; the window composes in software without a GPU.
    PlayerBench::useProgramsDrawing();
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
        StepTrace::mark("bench: open the folder");
        Navigator::instance().open<Screen::NetworkFolder>(BrowseFolder::root(source));
        auto *page = qobject_cast<NetworkFilesPage *>(Navigator::instance().top());
        BenchLoop::waitFor([page, &watcher] { return page->loaded() && watcher.painted; }, 60000);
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
    const QByteArray wait = QByteArray("WebDAV page of ") + QByteArray::number(entries) + " entries -> first row painted";
    reportWait(wait.constData(), p, "ms", "curl's PROPFIND", c, "x1.3");
    return 0;
}
