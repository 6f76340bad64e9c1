#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// The stretches of a video a viewer may want to skip: its intro, the recap of earlier
// episodes and the closing credits, from either server's way of telling them. Jellyfin
// (10.10 and later) lists them under /MediaSegments/{id}; Emby marks them among the item's
// chapters. Positions are milliseconds from the start; a segment without an end runs to the
// end of the video. Pure functions, any thread; a malformed reply gives fewer segments,
// never a failure.
namespace MediaSegments {

enum class Kind { Intro, Recap, Credits };

struct Segment {
    Kind kind = Kind::Intro;
    qint64 startMs = 0;
    std::optional<qint64> endMs;   // none: to the end of the video
    bool operator==(const Segment &) const = default;
};

// Jellyfin's segment list: entries of type Intro, Recap and Outro (as credits), by name
// (any case) or number; Preview, Commercial and Unknown are not offered for skipping. An
// entry without a start, or whose end is not after its start, is left out. Start order.
QList<Segment> fromSegmentList(const QJsonObject &reply);

// Emby's markers in the "Chapters" of an item: the intro from the first IntroStart to the
// first IntroEnd after it (no end: no intro), the credits from the first CreditsStart to the
// end (runTimeMs when the item tells it). Start order.
QList<Segment> fromChapters(const QJsonObject &item);

// The segment that holds positionMs (start included, end excluded), if any.
std::optional<Segment> at(const QList<Segment> &segments, qint64 positionMs);

// "intro", "recap" or "credits": the name the check tool prints.
QString kindName(Kind kind);
// "Skip intro", "Skip recap" or "Skip credits" in the active language: the player's button and
// the settings' rows.
QString skipLabel(Kind kind);

// What the player does as playback enters a segment: offers a button (ask, the default) or
// skips at once. Kept per kind in the settings store under skipChoiceKey(kind) as "ask" or
// "skip"; anything else reads as ask.
enum class Choice { Ask, Skip };
QString skipChoiceKey(Kind kind);
Choice choiceOf(const QString &stored);
QString choiceText(Choice choice);

// Follows playback through the segments: entered() tells a segment once each time playback
// comes into it (from outside it, or from another segment), so that a button dismissed in a
// segment stays away until playback leaves it and comes back.
class Watch final {
public:
    void reset(QList<Segment> segments = {});
    const QList<Segment> &segments() const { return m_segments; }
    // The segment entered at positionMs, if playback just came into one.
    std::optional<Segment> entered(qint64 positionMs);
    // The segment playback is in now.
    std::optional<Segment> current() const { return m_current; }

private:
    QList<Segment> m_segments;
    std::optional<Segment> m_current;
};

} // namespace MediaSegments

// Fuzz entry: any bytes as a segment list and as an item with chapters; aborts when a
// segment breaks its contract.
int fuzzMediaSegments(const std::uint8_t *data, std::size_t size);
