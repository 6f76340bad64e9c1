#pragma once

#include <QString>

#include <chrono>
#include <optional>

// What the players' time display and progress bar show, and their seek rules: ±15 s
// steps (forward stops 3 s before the end), drags of the bar, and grouping of quick requests
// so that the engine seeks once, to the last target, a little after the last request. While a
// seek is pending, position reports are not shown, so the display never jumps back.
// A plain value; the caller passes the clock. Any thread.
class SeekTimeline final {
public:
    static constexpr int stepSeconds = 15;
    static constexpr int endMarginSeconds = 3;
    // A request is carried out this long after it was made, if no later one came.
    static constexpr int groupDelayMs = 2100;
    static constexpr int quietMs = 2000;

    // Where the bar stands for a position beyond the duration: at the end, or back at the start.
    enum class Overrun { End, Start };

    explicit SeekTimeline(Overrun overrun = Overrun::End) : m_overrun(overrun) {}

    // A position report of the engine. False when it is not shown (at or below 0 s, or a seek
    // pending). The duration is the engine's current one (nullopt while unknown).
    bool onPosition(std::chrono::milliseconds position, std::optional<std::chrono::milliseconds> duration);

    // The targets of the step buttons from the position shown, in whole seconds.
    int forwardTarget() const;
    int backwardTarget() const;
    // Shows target as the position (text and bar) and starts a pending seek.
    void stepTo(int targetSeconds);

    // Drags of the progress bar: the bar follows the value; the texts keep theirs until the end,
    // where the target is the duration times the value, rounded (halves away from zero).
    void dragStart();
    void dragChange(double value);
    int dragEnd(double value, std::optional<std::chrono::milliseconds> duration);

    // Records a seek request made at nowMs (milliseconds since the epoch).
    void request(qint64 nowMs) { m_lastRequestMs = nowMs; }
    // At a delayed check: whether no later request came, so the engine should seek now.
    bool due(qint64 nowMs) const { return nowMs - m_lastRequestMs > quietMs; }
    // The engine finished a seek.
    void seekDone() { m_seeking = false; }

    // Another item is opened: nothing of the previous one is shown, no seek of it is pending.
    void reset() { *this = SeekTimeline(m_overrun); }
    // The engine's duration changed (nullopt while unknown). False when it is not shown
    // (a seek pending: the next position report brings it).
    bool onDuration(std::optional<std::chrono::milliseconds> duration);

    bool seeking() const { return m_seeking; }
    int positionSeconds() const { return m_positionSeconds; }
    int durationSeconds() const { return m_durationSeconds; }
    double progress() const { return m_progress; }
    QString positionText() const { return m_positionText; }
    QString durationText() const { return m_durationText; }

private:
    double fraction(int seconds) const;

    Overrun m_overrun;
    bool m_seeking = false;
    int m_positionSeconds = 0;
    int m_durationSeconds = 0;
    double m_progress = 0;
    QString m_positionText = QStringLiteral("00:00");
    QString m_durationText = QStringLiteral("00:00");
    qint64 m_lastRequestMs = 0;
};
