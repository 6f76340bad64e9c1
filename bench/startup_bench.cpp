// Start-up time to the first home screen on the window, and the memory used there. Prints one
// line: "tarvix first-frame-ms rss-mib-a-second-later rss-mib-at-first-frame". Run through
// bench/startup.sh.
//
// The time is taken once the first paint of the home screen has been flushed to the window, not
// at the paint event: a window composed through OpenGL draws into its backing store first and
// puts the frame on the window afterwards (the first flush sets up the compositing, tens of
// milliseconds on a software renderer). A zero timer started in the paint runs after that flush.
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
            QTimer::singleShot(0, qApp, [] {
                const double ms = msSinceProcessStart();
                const double atFrame = residentMiB();
                QTimer::singleShot(1000, qApp, [ms, atFrame] {
                    std::printf("tarvix %.1f %.1f %.1f\n", ms, residentMiB(), atFrame);
                    std::fflush(stdout);
                    qApp->quit();
                });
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
