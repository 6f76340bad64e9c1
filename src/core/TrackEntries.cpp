/*
 * Builds the menu entries from the engine's track lists and the item's external subtitles, and
 * turns a track into the label its menu shows. fill() drops the engine's pseudo-entries and
 * engine-external subtitles, then appends one custom entry per external subtitle. The label
 * functions resolve a name through languageName() and codecText(), and fall back to trackNumber()
 * when no language resolves. Translations are looked up in the "TrackEntries" context, so the
 * names marked in namedLanguages must carry that same context to be found.
 */
#include "core/TrackEntries.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {
// fill() drops these from both the audio and the subtitle list.
bool isPseudo(const MediaTrack &track)
{
    return track.id == QLatin1String("auto") || track.id == QLatin1String("no");
}

QString translate(const char *text)
{
    return QCoreApplication::translate("TrackEntries", text);
}

QString trackNumber(const MediaTrack &track)
{
    return QCoreApplication::translate("TrackEntries", "Track %1").arg(track.id);
}

// Languages whose names have a translation; the others keep their English names.
const char *const namedLanguages[] = {
    QT_TRANSLATE_NOOP("TrackEntries", "English"),    QT_TRANSLATE_NOOP("TrackEntries", "Chinese"),
    QT_TRANSLATE_NOOP("TrackEntries", "Cantonese"),  QT_TRANSLATE_NOOP("TrackEntries", "Japanese"),
    QT_TRANSLATE_NOOP("TrackEntries", "Korean"),     QT_TRANSLATE_NOOP("TrackEntries", "French"),
    QT_TRANSLATE_NOOP("TrackEntries", "German"),     QT_TRANSLATE_NOOP("TrackEntries", "Spanish"),
    QT_TRANSLATE_NOOP("TrackEntries", "Italian"),    QT_TRANSLATE_NOOP("TrackEntries", "Portuguese"),
    QT_TRANSLATE_NOOP("TrackEntries", "Russian"),    QT_TRANSLATE_NOOP("TrackEntries", "Thai"),
    QT_TRANSLATE_NOOP("TrackEntries", "Vietnamese"), QT_TRANSLATE_NOOP("TrackEntries", "Arabic"),
    QT_TRANSLATE_NOOP("TrackEntries", "Hindi"),
};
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
        // The first custom entry lands at the current size. With 2 engine subtitles it is index 2
        // and becomes the selected one. With no external subtitles, selectedSubtitle stays 0.
        e.selectedSubtitle = int(e.subtitles.size());
        for (const JSubtitle &s : external)
            e.subtitles << MediaTrack{s.url, s.displayTitle, QStringLiteral("custom"), true, {}, {}};
    }
    return e;
}

QString TrackEntries::languageName(const QString &code)
{
    if (code.isEmpty())
        return {};
    // The code is lowered first, so an upper-case code is looked up in its lower-case form.
    const QLocale::Language language = QLocale::codeToLanguage(code.toLower());
    // Both an unknown code (AnyLanguage) and C give an empty name, which makes the callers fall
    // back to "Track N".
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return {};
    const QString english = QLocale::languageToString(language);
    // Only English names that match an entry of namedLanguages go through translation; any other
    // language is returned under its English name.
    for (const char *named : namedLanguages) {
        if (english == QLatin1String(named))
            return translate(named);
    }
    return english;
}

QString TrackEntries::codecText(const MediaTrack &track)
{
    static const QHash<QString, QString> codecNames{
        {u"aac"_s, u"AAC"_s},       {u"ac3"_s, u"AC3"_s},   {u"eac3"_s, u"E-AC3"_s},
        {u"truehd"_s, u"TrueHD"_s}, {u"dts"_s, u"DTS"_s},   {u"mp3"_s, u"MP3"_s},
        {u"mp2"_s, u"MP2"_s},       {u"flac"_s, u"FLAC"_s}, {u"opus"_s, u"Opus"_s},
        {u"vorbis"_s, u"Vorbis"_s}, {u"alac"_s, u"ALAC"_s},
    };
    QStringList parts;
    if (track.codec && !track.codec->isEmpty()) {
        const QString codec = *track.codec;
        // Every "pcm_" variant shows as "PCM". A name in the table maps to its display form, and
        // an unknown one is upper-cased, so "wmav2" gives "WMAV2".
        parts << (codec.startsWith(QLatin1String("pcm_")) ? u"PCM"_s : codecNames.value(codec, codec.toUpper()));
    }
    // A missing or zero channel count adds nothing. A count of 4, for example, falls to the
    // default and gives "4 channels".
    if (track.channels && *track.channels > 0) {
        switch (*track.channels) {
        case 1:
            parts << translate("mono");
            break;
        case 2:
            parts << translate("stereo");
            break;
        case 6:
            parts << u"5.1"_s;
            break;
        case 8:
            parts << u"7.1"_s;
            break;
        default:
            parts << translate("%1 channels").arg(*track.channels);
            break;
        }
    }
    // AAC with 6 channels gives "AAC 5.1"; with no codec and no channels the result is empty.
    return parts.join(u' ');
}

QString TrackEntries::audioLabel(const MediaTrack &track)
{
    const QString language = languageName(track.language.value_or(QString()));
    // A non-empty title replaces the codec text entirely.
    const QString detail = track.title && !track.title->isEmpty() ? *track.title : codecText(track);
    // With an unknown language, no title and AAC stereo, track 2 gives "Track 2 · AAC stereo".
    QString label = language.isEmpty() ? trackNumber(track) : language;
    if (!detail.isEmpty())
        label += u" · "_s + detail;
    return label;
}

QString TrackEntries::subtitleLabel(const MediaTrack &track)
{
    if (track.title && !track.title->isEmpty())
        return *track.title;
    // A custom entry's id is its subtitle location, which is shown when it has no title.
    if (isCustom(track))
        return track.id;
    const QString language = languageName(track.language.value_or(QString()));
    return language.isEmpty() ? trackNumber(track) : language;
}
