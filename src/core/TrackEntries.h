#pragma once

#include "models/JSubtitle.h"
#include "core/MediaTrack.h"

#include <QList>
#include <QString>

// The entries of the video players' Subtitles and Audios menus, read from the engine a while
// after an open: the engine's tracks without its "auto" and "no" pseudo-entries, then one
// custom subtitle entry per external subtitle of the item (language "custom", identifier its
// location), the first of them selected, as it was loaded at the open. Any thread.
struct TrackEntries final {
    QList<MediaTrack> subtitles;
    QList<MediaTrack> audios;
    int selectedSubtitle = 0;
    int selectedAudio = 0;

    static TrackEntries fill(const QList<MediaTrack> &engineAudio, const QList<MediaTrack> &engineSubtitles,
                             const QList<JSubtitle> &external);

    static bool isCustom(const MediaTrack &track) { return track.language == QLatin1String("custom"); }
    // What a menu shows: the title, else the language, else the identifier.
    static QString label(const MediaTrack &track);
};
