#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real WebDAV server for test programs: `rclone serve webdav` over a folder, on 127.0.0.1 at
// a free port, with HTTP Basic auth. Stopped when destroyed.
class WebdavServer final {
public:
    WebdavServer();
    ~WebdavServer();
    WebdavServer(const WebdavServer &) = delete;
    WebdavServer &operator=(const WebdavServer &) = delete;

    static bool rcloneAvailable();

    // Serves root below baseUrl ("" or e.g. "/dav"); waits until the server listens.
    // False when it did not start (lastError() says why).
    bool start(const QString &root, const QString &user, const QString &password,
               const QString &baseUrl = {});
    void stop();

    // http://127.0.0.1:<port><baseUrl>, no trailing "/".
    QString address() const { return m_address; }
    QString lastError() const { return m_lastError; }

private:
    QProcess m_process;
    QTemporaryDir m_configDir;
    QString m_address;
    QString m_lastError;
};

// The folder tree the file tests browse, built once per test program under a temporary folder:
//   movies/   a.mkv, B.MKV, a.srt (UTF-8), a.ssa, a.sub, 电影.mp4 with 电影.srt (GBK) and
//             电影.ass (UTF-16), "my film #1.mp4", "100% fun?.mp4", "c++ guide.mp4",
//             .trailer.mp4, .DS_Store, Thumbs.db, movie.srt.db, setup.apk, setup.APK, notes.txt,
//             "ends with dot.", README, "Season 1/e01.mp4", "合集 #1%+?/x.mp4", "folder.mp4/"
//             (a folder), empty/
//   music/    song.mp3, SONG.FLAC, cover.jpg, "b side.ogg"
//   hidden/   .DS_Store, Thumbs.db
// Media are real (ffmpeg). Returns the root, or "" with error set.
QString buildFileTree(QString *error);
