#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Media made with ffmpeg at test time, once per test program run, in a temporary folder that
// goes with the program. Each getter returns an absolute path, or an empty text when ffmpeg
// failed (lastError() says why); tests QSKIP or QFAIL on empty as they see fit.
class MediaFixtures final {
public:
    static MediaFixtures &instance();

    static bool ffmpegAvailable();
    QString lastError() const { return m_lastError; }
    QString directory() const { return m_dir.path(); }

    // 3 s, 320x240 colour test pattern at 25 fps with a 440 Hz tone; MP4 with the index first.
    QString videoWithAudio();
    // 110 s (1:50), 160x120 at 10 fps with a key frame every second and a tone; MP4 with the
    // index first. For seeking.
    QString longVideo();
    // The same content as an MPEG transport stream, as live TV channels send it.
    QString transportStream();
    // A 30-second MPEG-TS channel stream, small picture, for live players that must not
    // reach the end during a test.
    QString longTransportStream();
    // An HLS folder: master.m3u8 naming two variants (low, high), 1 s segments, 3 s in all.
    // Returns the folder; serve it and open <prefix>/master.m3u8.
    QString hlsFolder();
    // 3 s Matroska: video, two audio tracks (eng "Main", jpn "Commentary") and an embedded
    // subtitle (chi "Chinese"), which says "embedded line" from 0 to 3 s.
    QString multiTrack();
    // 2 s of a 440 Hz tone alone, as WAV.
    QString audioOnly();
    // External subtitles: one cue "external srt line" / "external ass line" from 0 to 5 s.
    QString srtFile();
    QString assFile();
    // An SRT in GBK bytes whose cue says gbkCueText() from 0 to 5 s.
    QByteArray gbkSrtBytes();
    static QString gbkCueText();
    // 2 s of a 440 Hz tone as MP3, FLAC and Ogg Vorbis.
    QString mp3Audio();
    QString flacAudio();
    QString oggAudio();
    // 110 s (1:50) of a 440 Hz tone as MP3 at a low rate. For seeking.
    QString longMp3Audio();
    // A 160x120 JPEG test picture.
    QString jpegPhoto();
    // A file with a media extension that holds no media.
    QString notMedia();

private:
    MediaFixtures() = default;
    QString make(const QString &name, const QStringList &ffmpegArgs);
    QString writeFile(const QString &name, const QByteArray &bytes);
    bool runFfmpeg(const QStringList &args);

    QTemporaryDir m_dir;
    QHash<QString, QString> m_made;
    QString m_lastError;
};
