#pragma once

// Waiting in a benchmark as the program's own loop waits: the thread sleeps until an event
// comes. QCoreApplication::processEvents(flags, ms) drops WaitForMoreEvents and returns at
// once when nothing is queued, so a loop around it spins a whole core; on two cores that core
// is taken from the engine, the server and the display the measured wait depends on.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>

namespace BenchLoop {

// Turns the event loop until done() holds or ms have passed; whether it holds. done() is
// looked at after each batch of events; a 5 ms timer wakes the loop for the time limit and for
// a condition no event marks.
inline bool waitFor(const std::function<bool()> &done, int ms = 15000)
{
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    QTimer tick;
    tick.start(5);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// Turns the event loop for ms, handling each event as it comes (QTest::qWait handles them in
// 10 ms steps).
inline void turnFor(int ms)
{
    waitFor([] { return false; }, ms);
}

} // namespace BenchLoop
