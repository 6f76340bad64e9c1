/*
 * Keeps report calls alive apart from their screens: send prunes finished calls before appending
 * the new one, busy prunes and tells what remains, and flush runs a local event loop, checked
 * every 10 ms, until nothing runs or ms has passed.
 */
#include "core/PlaybackReportQueue.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

PlaybackReportQueue::PlaybackReportQueue(QObject *parent)
    : QObject(parent)
{
}

void PlaybackReportQueue::send(const MediaServerApi &api, PlaybackReports::Kind kind,
                               const PlaybackReports::Report &report, MediaServerApi::Handler<bool> done)
{
    busy();
    m_calls.append(api.report(kind, report, this, std::move(done)));
}

bool PlaybackReportQueue::busy()
{
    m_calls.removeIf([](const HttpCall &c) { return !c.isRunning(); });
    return !m_calls.isEmpty();
}

void PlaybackReportQueue::flush(int ms)
{
    if (!busy())
        return;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!busy() || clock.elapsed() >= ms)
            loop.quit();
    });
    tick.start(10);
    loop.exec();
}
