/*
 * Runs rclone's WebDAV server as a child process for tests, and builds the folder tree those tests
 * browse. start stops any earlier process, launches rclone with basic auth and a port chosen by
 * the system, then reads rclone's log until a line names that port, and builds address() from it.
 * stop terminates the process, kills it if it lingers, and clears the address, so address() is
 * empty whenever no server runs. buildFileTree builds its tree once per program in a static
 * temporary folder and returns the cached root on later calls. A failed build leaves the cache
 * empty, so a later call runs the steps again in the same folder.
 */
#include "WebdavServer.h"

#include "MediaFixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>

WebdavServer::WebdavServer() = default;

WebdavServer::~WebdavServer()
{
    // Stops the server, so the child process does not outlive its object.
    stop();
}

bool WebdavServer::rcloneAvailable()
{
    // True when an rclone executable is found on PATH; callers can skip their WebDAV tests when it
    // is not.
    return !QStandardPaths::findExecutable(QStringLiteral("rclone")).isEmpty();
}

bool WebdavServer::start(const QString &root, const QString &user, const QString &password,
                         const QString &baseUrl)
{
    // A second start replaces the running server and clears the old address before the new one is
    // known.
    stop();
    // Port 0 lets the system pick a free port, which is read back from the log. --config names a
    // file in this object's own temporary folder, so the user's rclone configuration is neither
    // read nor changed.
    QStringList args{QStringLiteral("serve"), QStringLiteral("webdav"), root,
                     QStringLiteral("--addr"), QStringLiteral("127.0.0.1:0"),
                     QStringLiteral("--user"), user, QStringLiteral("--pass"), password,
                     QStringLiteral("--config"), m_configDir.filePath(QStringLiteral("rclone.conf")),
                     QStringLiteral("--log-level"), QStringLiteral("NOTICE")};
    if (!baseUrl.isEmpty())
        args << QStringLiteral("--baseurl") << baseUrl;
    // rclone's log, including the "started on" line, is read from standard error alone.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("rclone"), args);
    if (!m_process.waitForStarted(10000)) {
        m_lastError = m_process.errorString();
        return false;
    }
    // rclone names the address it listens on once it is ready.
    static const QRegularExpression started(QStringLiteral("started on \\S*http://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray log;
    // The whole wait is capped at 15 s. Each read waits for the time that is left, but never less
    // than 1 ms, and the loop also ends if rclone exits.
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        // Output is collected and the regex is matched against all of it each time, because the
        // line can arrive split across reads.
        log += m_process.readAllStandardError();
        const auto match = started.match(QString::fromUtf8(log));
        if (match.hasMatch()) {
            m_address = QStringLiteral("http://127.0.0.1:") + match.captured(1) + baseUrl;
            if (m_address.endsWith(u'/'))
                m_address.chop(1);
            return true;
        }
    }
    // The error carries everything rclone printed, and stop() ends a process that is running but
    // never announced itself.
    m_lastError = QStringLiteral("rclone did not start: ") + QString::fromUtf8(log);
    stop();
    return false;
}

void WebdavServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        // A polite terminate first, with up to 5 s to exit, then a kill with another 5 s wait.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    m_address.clear();
}

namespace {

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    // Fails when the file cannot be opened or when fewer bytes are written than given; the error
    // names the path and Qt's reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

bool copyFile(const QString &from, const QString &to, QString *error)
{
    // An empty source path means the fixture could not be produced, so the fixture's own error is
    // passed on.
    if (from.isEmpty()) {
        *error = MediaFixtures::instance().lastError();
        return false;
    }
    // QFile::copy does not overwrite a file that is already there, and then reports failure.
    if (!QFile::copy(from, to)) {
        *error = QStringLiteral("cannot copy to ") + to;
        return false;
    }
    return true;
}

QByteArray srt(const QString &line)
{
    // A single cue from 0 to 5 s; srt("hi") gives "1\n00:00:00,000 --> 00:00:05,000\nhi\n\n".
    return "1\n00:00:00,000 --> 00:00:05,000\n" + line.toUtf8() + "\n\n";
}

} // namespace

QString buildFileTree(QString *error)
{
    // Both statics live until the program ends, so the folder stays in place for every test
    // function and later calls reuse it.
    static QTemporaryDir dir;
    static QString built;
    if (!built.isEmpty())
        return built;
    auto &media = MediaFixtures::instance();
    const QString root = dir.path();
    const QString movies = root + QStringLiteral("/movies");
    const QString music = root + QStringLiteral("/music");
    const QString hidden = root + QStringLiteral("/hidden");
    // mkpath also creates missing parents, so "Season 1" does not depend on the order of the list.
    // "folder.mp4" and "empty" are folders on purpose, as are names with #, %, + and ?.
    for (const QString &folder : {movies, movies + QStringLiteral("/Season 1"),
                                  movies + QStringLiteral("/folder.mp4"), movies + QStringLiteral("/empty"),
                                  movies + QStringLiteral("/合集 #1%+?"), movies + QStringLiteral("/.thumbnails"),
                                  music, hidden}) {
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("cannot make ") + folder;
            return {};
        }
    }
    // One video with audio is copied under every name in the list, subfolders included.
    const QString video = media.videoWithAudio();
    const QStringList videos{QStringLiteral("a.mkv"), QStringLiteral("B.MKV"), QStringLiteral("电影.mp4"),
                             QStringLiteral("my film #1.mp4"), QStringLiteral("100% fun?.mp4"),
                             QStringLiteral("c++ guide.mp4"), QStringLiteral(".trailer.mp4"),
                             QStringLiteral("Season 1/e01.mp4"), QStringLiteral("合集 #1%+?/x.mp4")};
    for (const QString &name : videos) {
        if (!copyFile(video, movies + u'/' + name, error))
            return {};
    }
    // GBK and UTF-16LE with a byte order mark give subtitles that are not UTF-8. For 电影.srt the
    // UTF-8 bytes from srt() are decoded and then encoded as GBK.
    QStringEncoder gbk("GBK");
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The ASS fixture is read once and used for both a.ssa and the UTF-16 电影.ass; if it cannot be
    // read, both get empty content.
    const QByteArray ass = [&] {
        QFile f(media.assFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QList<std::pair<QString, QByteArray>> files{
        {QStringLiteral("a.srt"), srt(QStringLiteral("utf-8 line ü"))},
        {QStringLiteral("a.ssa"), ass},
        {QStringLiteral("a.sub"), QByteArray("{0}{125}sub line\n")},
        {QStringLiteral("电影.srt"), gbk.encode(QString::fromUtf8(srt(MediaFixtures::gbkCueText())))},
        {QStringLiteral("电影.ass"), utf16.encode(QString::fromUtf8(ass))},
        {QStringLiteral(".DS_Store"), QByteArray("mac")},
        {QStringLiteral("Thumbs.db"), QByteArray("win")},
        {QStringLiteral("movie.srt.db"), QByteArray("db")},
        {QStringLiteral("setup.apk"), QByteArray("PK\x03\x04 not really")},
        {QStringLiteral("setup.APK"), QByteArray("PK\x03\x04 not really")},
        {QStringLiteral("notes.txt"), QByteArray("notes")},
        {QStringLiteral("ends with dot."), QByteArray("dot")},
        {QStringLiteral("README"), QByteArray("readme")},
    };
    for (const auto &[name, bytes] : files) {
        if (!writeFile(movies + u'/' + name, bytes, error))
            return {};
    }
    // The hidden folder holds only these two system files.
    if (!writeFile(hidden + QStringLiteral("/.DS_Store"), "mac", error)
        || !writeFile(hidden + QStringLiteral("/Thumbs.db"), "win", error))
        return {};
    if (!copyFile(media.mp3Audio(), music + QStringLiteral("/song.mp3"), error)
        || !copyFile(media.flacAudio(), music + QStringLiteral("/SONG.FLAC"), error)
        || !copyFile(media.oggAudio(), music + QStringLiteral("/b side.ogg"), error)
        || !copyFile(media.jpegPhoto(), music + QStringLiteral("/cover.jpg"), error))
        return {};
    // The root is cached only after every folder and file has been made.
    built = root;
    return built;
}
