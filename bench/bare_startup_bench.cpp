// The floor for start-up: a bare Qt Widgets window of the same size, to its first frame on the
// window (taken as in startup_bench.cpp, after the first paint has been flushed). Prints
// "bare first-frame-ms rss-mib".
#include "ProcessClock.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
class Window final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(0xFF133656));
        if (m_done)
            return;
        m_done = true;
        QTimer::singleShot(0, qApp, [] {
            const double ms = msSinceProcessStart();
            QTimer::singleShot(1000, qApp, [ms] {
                std::printf("bare %.1f %.1f\n", ms, residentMiB());
                std::fflush(stdout);
                qApp->quit();
            });
        });
    }

private:
    bool m_done = false;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Window w;
    w.resize(1280, 764);
    w.show();
    return app.exec();
}
