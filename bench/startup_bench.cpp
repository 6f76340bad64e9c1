// Start-up time to the first painted home screen, and the memory used there. Prints one line:
// "tarvix first-paint-ms rss-mib-a-second-later rss-mib-at-first-paint". Run through
// bench/startup.sh.
#include "ProcessClock.h"

#include "app/MyApp.h"
#include "app/Startup.h"
#include "controls/Navigator.h"
#include "controls/Page.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {
class FirstPaint final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched == Navigator::instance().top()) {
            m_done = true;
            const double ms = msSinceProcessStart();
            const double atPaint = residentMiB();
            QTimer::singleShot(1000, qApp, [ms, atPaint] {
                std::printf("tarvix %.1f %.1f %.1f\n", ms, residentMiB(), atPaint);
                std::fflush(stdout);
                qApp->quit();
            });
        }
        return false;
    }

private:
    bool m_done = false;
};
} // namespace

int main(int argc, char *argv[])
{
    FirstPaint watcher;
    return Startup::run(argc, argv, [&watcher](MyApp *) { qApp->installEventFilter(&watcher); });
}
