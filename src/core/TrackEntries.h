#pragma once

#include "models/JSubtitle.h"
#include "core/MediaTrack.h"

#include <QList>
#include <QString>

// The entries of the video players' Subtitles and Audios menus, read from the engine a while
// after an open: the engine's tracks without its "auto" and "no" pseudo-entries, then one
// custom subtitle entry per external subtitle of the item (language "custom", identifier its
// location), the first of them selected, as it was loaded at the open. subtitlesOff: no
// subtitle shows, whatever the selected index says. Any thread.
struct TrackEntries final {
    QList<MediaTrack> subtitles;
    QList<MediaTrack> audios;
    int selectedSubtitle = 0;
    int selectedAudio = 0;
    bool subtitlesOff = false;

    static TrackEntries fill(const QList<MediaTrack> &engineAudio, const QList<MediaTrack> &engineSubtitles,
                             const QList<JSubtitle> &external);

    static bool isCustom(const MediaTrack &track) { return track.language == QLatin1String("custom"); }
    // What the Audios menu shows: the language by name, then the title or else the codec and
    // its channels ("English · AAC 5.1"); "Track 2" stands for an unknown language, and alone
    // when nothing is known. In the active language.
    static QString audioLabel(const MediaTrack &track);
    // What the Subtitles menu shows: the title, else the language by name, else "Track 3".
    static QString subtitleLabel(const MediaTrack &track);
    // The name of an ISO 639 language code ("eng", "chi", "en"); empty for none or unknown.
    static QString languageName(const QString &code);
    // The codec and channel layout ("AAC 5.1", "MP3 stereo"); empty when nothing is known.
    static QString codecText(const MediaTrack &track);
};
