/*
 * Reads skippable segments from two reply shapes into one sorted list, then follows a playback
 * position through them. fromSegmentList reads typed entries with start and end ticks, while
 * fromChapters pairs start and end markers among chapters. Both convert ticks to milliseconds
 * through ticksMs and end with a stable sort by start. at() finds the segment holding a position,
 * and Watch builds on it to report each entry into a segment once. The remaining functions map a
 * kind to its printed name, its button label and its settings key, and turn a stored text into a
 * choice and back.
 */
#include "core/MediaSegments.h"

#include "tool/StoreKeys.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace MediaSegments {

namespace {

// A tick is 100 ns, so 10000 ticks make one millisecond; for example, 12345678 ticks gives 1234 ms
// after integer division.
constexpr qint64 ticksPerMs = 10000;

// Ticks as milliseconds; nothing for a value that is absent, not a number or negative.
std::optional<qint64> ticksMs(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The upper bound keeps the cast within qint64's range. NaN, infinities and negative values
    // are dropped so that no segment starts before zero.
    if (!std::isfinite(d) || d < 0 || d >= 9.2e18)
        return std::nullopt;
    // toInteger gives the exact integer for an integral double, and falls back to the truncated
    // cast for a fractional one.
    return v.toInteger(qint64(d)) / ticksPerMs;
}

std::optional<Kind> kindOf(const QJsonValue &type)
{
    // The numbers of Jellyfin's segment type: Recap 3, Outro 4, Intro 5.
    if (type.isDouble()) {
        // toInt(-1) yields -1 for a fractional number, so 3.5 matches no kind.
        switch (type.toInt(-1)) {
        case 3: return Kind::Recap;
        case 4: return Kind::Credits;
        case 5: return Kind::Intro;
        default: return std::nullopt;
        }
    }
    const QString name = type.toString();
    if (name.compare("Intro"_L1, Qt::CaseInsensitive) == 0)
        return Kind::Intro;
    if (name.compare("Recap"_L1, Qt::CaseInsensitive) == 0)
        return Kind::Recap;
    if (name.compare("Outro"_L1, Qt::CaseInsensitive) == 0)
        return Kind::Credits;
    return std::nullopt;
}

void sortByStart(QList<Segment> &segments)
{
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment &a, const Segment &b) { return a.startMs < b.startMs; });
}

} // namespace

QList<Segment> fromSegmentList(const QJsonObject &reply)
{
    QList<Segment> segments;
    for (const QJsonValue &v : reply.value("Items"_L1).toArray()) {
        const QJsonObject o = v.toObject();
        const auto kind = kindOf(o.value("Type"_L1));
        const auto start = ticksMs(o.value("StartTicks"_L1));
        const auto end = ticksMs(o.value("EndTicks"_L1));
        // An entry is dropped when any of the three values is missing or when its end is not after
        // its start; for example, start 5000 ms with end 5000 ms is left out.
        if (!kind || !start || !end || *end <= *start)
            continue;
        segments.append({*kind, *start, *end});
    }
    // The sort is stable, so segments with the same start keep the order of the reply, and at()
    // prefers the first of them.
    sortByStart(segments);
    return segments;
}

QList<Segment> fromChapters(const QJsonObject &item)
{
    struct Marker {
        QString type;
        qint64 ms;
    };
    QList<Marker> markers;
    for (const QJsonValue &v : item.value("Chapters"_L1).toArray()) {
        const QJsonObject o = v.toObject();
        const auto ms = ticksMs(o.value("StartPositionTicks"_L1));
        const QString type = o.value("MarkerType"_L1).toString();
        if (ms && !type.isEmpty())
            markers.append({type, *ms});
    }
    // The markers are sorted before searching, so "first" means the earliest position, not the
    // first in reply order.
    std::stable_sort(markers.begin(), markers.end(), [](const Marker &a, const Marker &b) { return a.ms < b.ms; });
    // Finds the earliest marker of the given type, in any letter case, at or after `from`.
    const auto first = [&markers](QLatin1StringView type, qint64 from) -> std::optional<qint64> {
        for (const Marker &m : std::as_const(markers)) {
            if (m.ms >= from && m.type.compare(type, Qt::CaseInsensitive) == 0)
                return m.ms;
        }
        return std::nullopt;
    };
    QList<Segment> segments;
    if (const auto start = first("IntroStart"_L1, 0)) {
        // The end must come after the start: a stray IntroEnd before it ends nothing.
        for (const Marker &m : std::as_const(markers)) {
            if (m.ms > *start && m.type.compare("IntroEnd"_L1, Qt::CaseInsensitive) == 0) {
                segments.append({Kind::Intro, *start, m.ms});
                break;
            }
        }
    }
    // Only the first CreditsStart counts. When RunTimeTicks is missing or not after the start, the
    // end stays empty, which means the credits run to the end of the video.
    if (const auto start = first("CreditsStart"_L1, 0)) {
        std::optional<qint64> end = ticksMs(item.value("RunTimeTicks"_L1));
        if (end && *end <= *start)
            end.reset();
        segments.append({Kind::Credits, *start, end});
    }
    // Intro and credits can come out in either order, for example when credits are marked before
    // an intro, so they are sorted here too.
    sortByStart(segments);
    return segments;
}

// The scan goes in list order, so where segments overlap the first one by start wins. A segment
// without an end holds every position from its start on.
std::optional<Segment> at(const QList<Segment> &segments, qint64 positionMs)
{
    for (const Segment &s : segments) {
        if (positionMs >= s.startMs && (!s.endMs || positionMs < *s.endMs))
            return s;
    }
    return std::nullopt;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Intro: return u"intro"_s;
    case Kind::Recap: return u"recap"_s;
    case Kind::Credits: return u"credits"_s;
    }
    // These fallbacks after the switch only serve enum values outside the three named kinds.
    return {};
}

QString skipLabel(Kind kind)
{
    switch (kind) {
    case Kind::Intro: return QCoreApplication::translate("MediaSegments", "Skip intro");
    case Kind::Recap: return QCoreApplication::translate("MediaSegments", "Skip recap");
    case Kind::Credits: return QCoreApplication::translate("MediaSegments", "Skip credits");
    }
    return {};
}

QString skipChoiceKey(Kind kind)
{
    switch (kind) {
    case Kind::Intro: return StoreKeys::skipIntro;
    case Kind::Recap: return StoreKeys::skipRecap;
    case Kind::Credits: return StoreKeys::skipCredits;
    }
    return {};
}

Choice choiceOf(const QString &stored)
{
    // Only the exact text "skip" gives Skip; an empty, misspelled or differently cased value reads
    // as Ask.
    return stored == u"skip"_s ? Choice::Skip : Choice::Ask;
}

QString choiceText(Choice choice)
{
    return choice == Choice::Skip ? u"skip"_s : u"ask"_s;
}

void Watch::reset(QList<Segment> segments)
{
    m_segments = std::move(segments);
    // Clearing the current segment makes the next entered() report a segment even if playback was
    // already inside it before the reset.
    m_current.reset();
}

std::optional<Segment> Watch::entered(qint64 positionMs)
{
    const auto now = at(m_segments, positionMs);
    // The comparison covers kind, start and end. Leaving a segment also counts as a change but
    // returns nothing. For example, with an intro from 0 to 1000 ms, positions 500, 700, 1200 and
    // 800 give the intro, nothing, nothing and the intro again.
    const bool changed = now != m_current;
    m_current = now;
    return changed ? now : std::nullopt;
}

} // namespace MediaSegments

int fuzzMediaSegments(const std::uint8_t *data, std::size_t size)
{
    using namespace MediaSegments;
    // Bytes that are not a JSON object give an empty object, which both readers turn into an empty
    // list. fromRawData does not copy, so data must stay valid for the whole call.
    const QJsonObject reply =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size))).object();
    for (const QList<Segment> &list : {fromSegmentList(reply), fromChapters(reply)}) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const Segment &s = list.at(i);
            // Checks the three promises of both readers: no negative start, any end lies after its
            // start, and starts never decrease.
            if (s.startMs < 0 || (s.endMs && *s.endMs <= s.startMs) || (i > 0 && list.at(i - 1).startMs > s.startMs))
                std::abort();
        }
    }
    return 0;
}
