#pragma once

#include "core/FolderEntry.h"
#include "models/NetworkFolder.h"
#include "tool/HttpCall.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// A client of one WebDAV server: its address (always ending with "/"), the HTTP login sent
// as Basic authorization with every request, the extra header "accept-charset: utf-8", and
// optional time-outs. A cheap value, copied between the pages of one source. UI thread only.
//
// Every request has a context object: its handler runs once on the UI thread, and not at all
// once the context is destroyed (the request is aborted then).
class WebdavClient final {
public:
    enum class Outcome {
        Ok,
        Failed,      // refused, unreachable, timed out, or an answer of the wrong kind
        Cancelled,   // cancelled through the HttpCall handed out; leave the screen as it was
    };

    struct Listing {
        Outcome outcome = Outcome::Failed;
        // With Ok: the folder's entries in the server's order, the folder itself left out.
        QList<FolderEntry> entries;
        int status = 0;   // the HTTP status when one came
        // With Failed: why, in one short line of the active language.
        QString reason;
    };

    using PingHandler = std::function<void(Outcome)>;
    // The outcome and, for Failed, why (as Listing::reason).
    using PingReport = std::function<void(Outcome, const QString &reason)>;
    using ListHandler = std::function<void(const Listing &)>;
    // Receives each request a call starts, e.g. for a LoadingToken to own.
    using Started = std::function<void(HttpCall)>;

    WebdavClient(const QString &address, const QString &userName, const QString &password);
    // The client of a "Webdav" record: networkAddress, userName and password (absent as "").
    static WebdavClient forSource(const NetworkFolder &record);

    QString address() const { return m_address; }
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }
    // The address without its trailing "/", to which entry paths are appended.
    QString baseAddress() const;
    // Base64 of "user:password", for the players' Basic authorization.
    QString credentialText() const;

    // Connect and transfer time-outs of every request, in ms; 0 (the default) leaves the
    // HTTP client's own limits on silence.
    void setTimeouts(int ms) { m_timeoutMs = ms; }
    // The connection tests' time-out.
    static constexpr int pingTimeoutMs = 2000;
    // Longest a request of the connection test may take, however steadily bytes trickle in.
    static constexpr int pingDeadlineMs = 10000;
    // Longest a listing may take, and the largest listing reply read.
    static constexpr int listingDeadlineMs = 60000;
    static constexpr qint64 maxListingBytes = 64 * 1024 * 1024;
    // The listing deadline in ms (listingDeadlineMs unless set; 0 lifts it).
    void setListingDeadline(int ms) { m_listingDeadlineMs = ms; }

    // The connection test: OPTIONS of the address must answer 200, then a Depth 0 PROPFIND of
    // path (relative to the address) with the login must answer 207. The PROPFIND is judged
    // by its status line and headers alone; its body is not waited for.
    void ping(const QString &path, QObject *context, PingHandler done, Started started = {}) const;
    // The same test, reporting why it failed.
    void check(const QString &path, QObject *context, PingReport done, Started started = {}) const;

    // Lists the folder at path (relative to the address): a Depth 1 PROPFIND, Ok only on a
    // 207 whose body is a readable listing. A reply over maxListingBytes, or one still coming
    // when the listing deadline runs out, ends as Failed.
    HttpCall list(const QString &path, QObject *context, ListHandler done) const;

    // The request URL of a folder path: the address followed by the encoded path, with "/".
    QString folderUrl(const QString &path) const;

private:
    QString m_address;
    QString m_userName;
    QString m_password;
    int m_timeoutMs = 0;
    int m_listingDeadlineMs = listingDeadlineMs;
};
