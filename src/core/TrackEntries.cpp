#include "core/TrackEntries.h"

namespace {
bool isPseudo(const MediaTrack &track)
{
    return track.id == QLatin1String("auto") || track.id == QLatin1String("no");
}
} // namespace

TrackEntries TrackEntries::fill(const QList<MediaTrack> &engineAudio, const QList<MediaTrack> &engineSubtitles,
                                const QList<JSubtitle> &external)
{
    TrackEntries e;
    for (const MediaTrack &t : engineAudio) {
        if (!isPseudo(t))
            e.audios << t;
    }
    for (const MediaTrack &t : engineSubtitles) {
        // Subtitles the player added itself come back as custom entries below.
        if (!isPseudo(t) && !t.external)
            e.subtitles << t;
    }
    if (!external.isEmpty()) {
        e.selectedSubtitle = int(e.subtitles.size());
        for (const JSubtitle &s : external)
            e.subtitles << MediaTrack{s.url, s.displayTitle, QStringLiteral("custom"), true};
    }
    return e;
}

QString TrackEntries::label(const MediaTrack &track)
{
    if (track.title && !track.title->isEmpty())
        return *track.title;
    if (track.language && !track.language->isEmpty())
        return *track.language;
    return track.id;
}
