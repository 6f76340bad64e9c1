#pragma once

#include "tool/HttpClient.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QSaveFile;

// One running request of HttpClient: owns the reply, the two time-out timers and, for a
// download, the file being written. Deletes itself once it has reported or was abandoned.
// Internal to HttpClient and HttpCall.
class HttpJob final : public QObject {
    Q_OBJECT
public:
    HttpJob(const HttpRequest &request, QObject *context, HttpClient::Handler done);
    ~HttpJob() override;

    // Makes the job a download into filePath; call before start().
    void saveTo(const QString &filePath, HttpClient::Progress progress);
    void start();
    void cancel();
    bool isRunning() const { return m_running; }

private:
    static constexpr qint64 downloadBufferBytes = 16 * 1024 * 1024;
    static constexpr qint64 downloadPieceBytes = 256 * 1024;

    void onActivity();
    void onReadyRead();
    // Writes what the reply holds to the file.
    void saveAvailable();
    void onMetaData();
    void onFinished();
    void onRedirected(const QUrl &to);
    // Ends the reply with its body over the limit.
    void refuseBody();
    void abortLater();
    void timeOut();
    // The context went away: stop without a word.
    void abandon();
    void stopReply();
    void deliverLater(HttpResult result);
    void deliver(const HttpResult &result);
    HttpResult resultOfReply() const;

    HttpRequest m_request;
    QPointer<QObject> m_context;
    HttpClient::Handler m_done;
    HttpClient::Progress m_progress;
    QString m_filePath;
    std::unique_ptr<QSaveFile> m_file;
    QPointer<QNetworkReply> m_reply;
    QTimer m_connectTimer;
    QTimer m_transferTimer;
    QTimer m_deadlineTimer;
    QUrl m_at;                 // the address of the reply being read, after redirects
    QByteArray m_body;
    QByteArray m_piece;        // a download's buffer between the reply and the file
    qint64 m_received = 0;     // bytes of a download written so far
    qint64 m_total = -1;       // its announced size; -1 when unknown
    int m_refusedRedirect = 0; // the 3xx status of a redirect not followed
    bool m_tooLarge = false;
    bool m_running = true;
    bool m_timedOut = false;
    bool m_writeFailed = false;
};
