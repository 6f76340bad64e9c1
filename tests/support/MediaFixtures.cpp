/*
 * Builds the media test files on demand inside one temporary folder owned by a single shared
 * object. Each getter either runs ffmpeg through make() or writes fixed bytes through writeFile().
 * Both paths record the produced path in m_made under the file name, so later calls return it
 * without doing the work again. A failure stores a message in m_lastError and returns an empty
 * string without caching, so the next call retries. The pattern and h264 lists hold the input and
 * encoder options that several getters share.
 */
#include "MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Two lavfi inputs, both 3 s long: input 0 is a 320x240 test picture at 25 fps and input 1 is a
// 440 Hz sine. Options that map streams by index (multiTrack) rely on this order.
const QStringList pattern{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc=size=320x240:rate=25:duration=3"),
                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:duration=3")};
// H.264 with -g 25 places a key frame every 25 frames, which is one per second at 25 fps but one
// per 2.5 s at 10 fps. The yuv420p pixel format keeps the output playable by common decoders.
const QStringList h264{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                       QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                       QStringLiteral("-g"), QStringLiteral("25"),
                       QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};

} // namespace

MediaFixtures &MediaFixtures::instance()
{
    // A function-local static is built on the first call and destroyed at program exit, which
    // removes the temporary folder and every file made in it.
    static MediaFixtures fixtures;
    return fixtures;
}

bool MediaFixtures::ffmpegAvailable()
{
    // Looks only for an executable named ffmpeg on the PATH and does not check that it runs or has
    // the codecs the getters ask for.
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

// Runs ffmpeg synchronously with the fixture folder as its working directory and returns true only
// on a normal exit with code 0.
bool MediaFixtures::runFfmpeg(const QStringList &args)
{
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(m_dir.path());
    // The -y flag overwrites an existing output, so a retry after a partial failure can reuse the
    // same paths. The -v error flag limits stderr to real errors, which become the failure
    // message.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
                     + args);
    // A run that has not finished after 60 s, crashed or exited non-zero all count as failure.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0) {
        // The message joins ffmpeg's stderr with QProcess's own error text, which covers both an
        // ffmpeg complaint and a failure to start the program.
        m_lastError = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAllStandardError())
            + ffmpeg.errorString();
        return false;
    }
    return true;
}

// Returns the absolute path of name in the fixture folder, producing it with ffmpegArgs on the
// first successful call.
QString MediaFixtures::make(const QString &name, const QStringList &ffmpegArgs)
{
    // The cache is keyed by name alone, so a second call with the same name returns the first path
    // even if its arguments differ.
    if (const auto it = m_made.constFind(name); it != m_made.cend())
        return *it;
    const QString path = m_dir.filePath(name);
    // The output path goes last because ffmpeg takes the final bare argument as the output file,
    // and it picks the container from the extension unless -f says otherwise.
    if (!runFfmpeg(ffmpegArgs + QStringList{path}))
        return {};
    // Only successes are cached, so after a failure the next call runs ffmpeg again.
    m_made.insert(name, path);
    return path;
}

// Same caching rules as make(), shared through the same m_made map, but it writes the given bytes
// directly.
QString MediaFixtures::writeFile(const QString &name, const QByteArray &bytes)
{
    if (const auto it = m_made.constFind(name); it != m_made.cend())
        return *it;
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A short write counts as failure, and the path is then neither returned nor cached.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        m_lastError = file.errorString();
        return {};
    }
    m_made.insert(name, path);
    return path;
}

QString MediaFixtures::videoWithAudio()
{
    return make(QStringLiteral("av.mp4"),
                pattern + h264
                    + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"),
                                  QStringLiteral("-movflags"), QStringLiteral("+faststart")});
}

QString MediaFixtures::audioOnly()
{
    return make(QStringLiteral("tone.wav"),
                QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=frequency=440:duration=2")});
}

QString MediaFixtures::longVideo()
{
    // Key frame every second (-g 10 at 10 fps) across 110 s, so seeks to any whole second land on
    // a key frame.
    return make(QStringLiteral("long.mp4"),
                QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc=size=160x120:rate=10:duration=110"), QStringLiteral("-f"),
                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=frequency=440:duration=110"),
                            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                            QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("10"),
                            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                            QStringLiteral("aac"), QStringLiteral("-movflags"), QStringLiteral("+faststart")});
}

QString MediaFixtures::transportStream()
{
    return make(QStringLiteral("live.ts"),
                pattern + h264
                    + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"),
                                  QStringLiteral("-f"), QStringLiteral("mpegts")});
}

QString MediaFixtures::longTransportStream()
{
    // Uses the shared h264 options at 10 fps, so key frames fall every 2.5 s here.
    return make(QStringLiteral("long.ts"),
                QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc=size=160x120:rate=10:duration=30"), QStringLiteral("-f"),
                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=frequency=440:duration=30")}
                    + h264
                    + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"),
                                  QStringLiteral("mpegts")});
}

// Cached under the key "hls" and returns the folder rather than a file, unlike the other getters.
QString MediaFixtures::hlsFolder()
{
    const QString name = QStringLiteral("hls");
    if (const auto it = m_made.constFind(name); it != m_made.cend())
        return *it;
    const QString folder = m_dir.filePath(name);
    QDir().mkpath(folder);
    // Each entry is name:size:bitrate. The name becomes both the subfolder and the playlist path
    // in the master, the size feeds testsrc, and the bitrate feeds -b:v.
    const QStringList variants{QStringLiteral("low:160x120:200k"),
                               QStringLiteral("high:640x480:2000k")};
    QByteArray master = "#EXTM3U\n#EXT-X-VERSION:3\n";
    for (const QString &v : variants) {
        const QStringList parts = v.split(u':');
        const QString dir = folder + u'/' + parts[0];
        QDir().mkpath(dir);
        // The -hls_list_size 0 option keeps every segment in the variant playlist, and the segment
        // pattern writes seg0.ts, seg1.ts, and so on into that variant's subfolder.
        const QStringList args = QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"),
                                             QStringLiteral("-i"),
                                             QStringLiteral("testsrc=size=%1:rate=25:duration=3").arg(parts[1]),
                                             QStringLiteral("-f"), QStringLiteral("lavfi"),
                                             QStringLiteral("-i"),
                                             QStringLiteral("sine=frequency=440:duration=3")}
            + h264
            + QStringList{QStringLiteral("-b:v"), parts[2], QStringLiteral("-c:a"),
                          QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("hls"),
                          QStringLiteral("-hls_time"), QStringLiteral("1"),
                          QStringLiteral("-hls_list_size"), QStringLiteral("0"),
                          QStringLiteral("-hls_segment_filename"), dir + QStringLiteral("/seg%d.ts"),
                          dir + QStringLiteral("/index.m3u8")};
        // When one variant fails, the master playlist is never written and nothing is cached, so a
        // later call rebuilds both variants.
        if (!runFfmpeg(args))
            return {};
        // Drops the trailing "k" and adds 64000 for audio. For example, "200k" gives 200 * 1000 +
        // 64000 = 264000 and "2000k" gives 2064000.
        const QByteArray bandwidth = QByteArray::number(parts[2].chopped(1).toInt() * 1000 + 64000);
        master += "#EXT-X-STREAM-INF:BANDWIDTH=" + bandwidth + ",RESOLUTION=" + parts[1].toLatin1()
            + "\n" + parts[0].toLatin1() + "/index.m3u8\n";
    }
    // The master is written only after every variant succeeded, and it lists the variants in the
    // same order as the variants list.
    QFile file(folder + QStringLiteral("/master.m3u8"));
    if (!file.open(QIODevice::WriteOnly) || file.write(master) != master.size())
        return {};
    m_made.insert(name, folder);
    return folder;
}

QString MediaFixtures::multiTrack()
{
    // The subtitle file must exist first because its path is input 3 of the ffmpeg run below.
    const QString srt = writeFile(QStringLiteral("embedded.srt"),
                                  "1\n00:00:00,000 --> 00:00:03,000\nembedded line\n\n");
    if (srt.isEmpty())
        return {};
    // Inputs are 0 test picture, 1 440 Hz sine, 2 880 Hz sine and 3 the SRT file. The maps take
    // one stream from each, so output audio 0 is the 440 Hz tone and audio 1 is the 880 Hz tone,
    // and the -metadata:s options index these output streams.
    return make(QStringLiteral("multi.mkv"),
                pattern
                    + QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"),
                                  QStringLiteral("-i"),
                                  QStringLiteral("sine=frequency=880:duration=3"),
                                  QStringLiteral("-i"), srt,
                                  QStringLiteral("-map"), QStringLiteral("0:v"),
                                  QStringLiteral("-map"), QStringLiteral("1:a"),
                                  QStringLiteral("-map"), QStringLiteral("2:a"),
                                  QStringLiteral("-map"), QStringLiteral("3:s")}
                    + h264
                    + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"),
                                  QStringLiteral("-c:s"), QStringLiteral("srt"),
                                  QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng"),
                                  QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=Main"),
                                  QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=jpn"),
                                  QStringLiteral("-metadata:s:a:1"), QStringLiteral("title=Commentary"),
                                  QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=chi"),
                                  QStringLiteral("-metadata:s:s:0"), QStringLiteral("title=Chinese")});
}

QString MediaFixtures::srtFile()
{
    return writeFile(QStringLiteral("external.srt"),
                     "1\n00:00:00,000 --> 00:00:05,000\nexternal srt line\n\n");
}

QString MediaFixtures::assFile()
{
    return writeFile(QStringLiteral("external.ass"),
                     "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n"
                     "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
                     "SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, "
                     "StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                     "Alignment, MarginL, MarginR, MarginV, Encoding\n"
                     "Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,"
                     "0,100,100,0,0,1,1,0,2,10,10,10,1\n\n"
                     "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, "
                     "MarginV, Effect, Text\n"
                     "Dialogue: 0,0:00:00.00,0:00:05.00,Default,,0,0,0,,external ass line\n");
}

QString MediaFixtures::gbkCueText()
{
    return QStringLiteral("中文字幕测试");
}

// Returns bytes and writes no file, so the caller decides where they go. The cue text is shared
// with gbkCueText() so tests can compare decoded output against it.
QByteArray MediaFixtures::gbkSrtBytes()
{
    QStringEncoder gbk("GBK");
    const QString text =
        QStringLiteral("1\n00:00:00,000 --> 00:00:05,000\n") + gbkCueText() + QStringLiteral("\n\n");
    return gbk.encode(text);
}

// The fixed prefix plus 4096 letters: because 7 and 26 share no factor, (i * 7) % 26 steps through
// all 26 letters every 26 bytes.
QString MediaFixtures::notMedia()
{
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk += char('a' + (i * 7) % 26);
    return writeFile(QStringLiteral("broken.mp4"), "This is not media. " + junk);
}

namespace {

// A shared 2 s, 440 Hz sine input for the short compressed audio getters.
QStringList tone()
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=2")};
}

} // namespace

QString MediaFixtures::mp3Audio()
{
    return make(QStringLiteral("tone.mp3"), tone() + QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
}

QString MediaFixtures::longMp3Audio()
{
    // Mono at 32 kbit/s keeps the 110 s file small.
    return make(QStringLiteral("long.mp3"),
                QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=frequency=440:duration=110"), QStringLiteral("-ac"),
                            QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                            QStringLiteral("-b:a"), QStringLiteral("32k")});
}

QString MediaFixtures::flacAudio()
{
    return make(QStringLiteral("tone.flac"), tone() + QStringList{QStringLiteral("-c:a"), QStringLiteral("flac")});
}

QString MediaFixtures::oggAudio()
{
    return make(QStringLiteral("tone.ogg"), tone() + QStringList{QStringLiteral("-c:a"), QStringLiteral("libvorbis")});
}

QString MediaFixtures::jpegPhoto()
{
    // Writes one frame only, and the .jpg extension makes ffmpeg choose JPEG output.
    return make(QStringLiteral("photo.jpg"),
                QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc=size=160x120:rate=1:duration=1"),
                            QStringLiteral("-frames:v"), QStringLiteral("1")});
}
