/*
 * Talks to a WebDAV server over HTTP for connection tests and folder listings. A single helper
 * builds every request, adding the Basic login, a UTF-8 charset header, the connection test's
 * deadline and, when set, the client's time-outs. check sends OPTIONS and, from that reply's
 * handler, a Depth 0 PROPFIND; list sends one Depth 1 PROPFIND and hands its body to the listing
 * parser. Replies are mapped to Ok, Failed or Cancelled from the result kind and status, with a
 * translated reason for failures. Handlers capture copies of the client or its address rather than
 * this, so they do not need the client object to outlive the request.
 */
#include "core/WebdavClient.h"

#include "core/WebdavAddress.h"
#include "core/WebdavListingParser.h"
#include "tool/HttpClient.h"
#include "tool/HttpRequest.h"
#include "tool/HttpResult.h"
#include "tool/StepTrace.h"

#include <QCoreApplication>

namespace {

// Asks only for the three properties the listing parser reads: type, length and modification time.
const QByteArray listingBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:resourcetype/><D:getcontentlength/><D:getlastmodified/></D:prop></D:propfind>";
// The connection test only needs a valid multi-status reply, so it asks for the resource type
// alone.
const QByteArray pingBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:resourcetype/></D:prop></D:propfind>";

// Ok needs both the exact wanted status and a good result, so a PROPFIND answered 200 instead of
// 207 is Failed. Cancelled is tested first, so a cancelled request is never reported as Failed.
WebdavClient::Outcome outcomeOf(const HttpResult &r, int wanted)
{
    if (r.kind == HttpResult::Kind::Cancelled)
        return WebdavClient::Outcome::Cancelled;
    return r.status == wanted && r.ok() ? WebdavClient::Outcome::Ok : WebdavClient::Outcome::Failed;
}

// Why a request did not give the reply wanted, in one line.
QString reasonOf(const HttpResult &r)
{
    using K = HttpResult::Kind;
    switch (r.kind) {
    case K::TimedOut: return QCoreApplication::translate("WebdavClient", "The server did not answer in time");
    case K::TooLarge: return QCoreApplication::translate("WebdavClient", "The server's reply is too large");
    case K::Tls: return QCoreApplication::translate("WebdavClient", "The server's certificate is not trusted");
    case K::Unreachable: return QCoreApplication::translate("WebdavClient", "The server cannot be reached");
    case K::Unreadable: return QCoreApplication::translate("WebdavClient", "The server's reply cannot be read");
    case K::Cancelled:
    case K::WriteFailed: break;
    case K::Done:
    case K::Status:
        // 401 and 403 mean the credentials were refused, not that the server is missing.
        if (r.status == 401 || r.status == 403)
            return QCoreApplication::translate("WebdavClient", "The server refused the login");
        // Redirects are reported rather than followed, naming the status, e.g. "HTTP 301".
        if (r.status >= 300 && r.status < 400)
            return QCoreApplication::translate("WebdavClient", "The server sent it elsewhere (HTTP %1); not followed").arg(r.status);
        return QCoreApplication::translate("WebdavClient", "The server answered HTTP %1").arg(r.status);
    }
    // Cancelled and WriteFailed fall through here and give an empty reason.
    return {};
}

} // namespace

// The address is normalised once here, so every URL built later starts from the same form.
WebdavClient::WebdavClient(const QString &address, const QString &userName, const QString &password)
    : m_address(WebdavAddress::clientAddress(address))
    , m_userName(userName)
    , m_password(password)
{
}

WebdavClient WebdavClient::forSource(const NetworkFolder &record)
{
    // Absent optional fields become empty strings, so a record without a login sends empty
    // credentials.
    return WebdavClient(record.networkAddress.value_or(QString()), record.userName.value_or(QString()),
                        record.password.value_or(QString()));
}

QString WebdavClient::baseAddress() const
{
    return WebdavAddress::baseAddress(m_address);
}

QString WebdavClient::credentialText() const
{
    return WebdavAddress::credentialText(m_userName, m_password);
}

QString WebdavClient::folderUrl(const QString &path) const
{
    QString url = baseAddress() + WebdavAddress::encodePath(path);
    if (!url.endsWith(u'/'))
        url += u'/';
    return url;
}

namespace {

HttpRequest request(const WebdavClient &client, const QByteArray &method, const QString &url, int timeoutMs)
{
    HttpRequest r(method, QUrl(url));
    // Base64 text is plain ASCII, so the Latin-1 conversion loses nothing.
    r.withHeader("Authorization", "Basic " + client.credentialText().toLatin1())
        .withHeader("accept-charset", "utf-8")
        .withDeadline(WebdavClient::pingDeadlineMs);
    // Zero, the default, keeps the HTTP client's own silence limits.
    if (timeoutMs > 0)
        r.withTimeouts(timeoutMs, timeoutMs);
    return r;
}

} // namespace

void WebdavClient::ping(const QString &path, QObject *context, PingHandler done, Started started) const
{
    // Same test as check, with the reason dropped.
    check(path, context, [done](Outcome outcome, const QString &) { done(outcome); }, std::move(started));
}

void WebdavClient::check(const QString &path, QObject *context, PingReport done, Started started) const
{
    // The handlers keep this copy, so the test can finish after the calling client is gone.
    const WebdavClient client = *this;
    const HttpCall options = HttpClient::send(
        request(client, "OPTIONS", m_address, m_timeoutMs), context,
        [client, path, context, done, started](const HttpResult &r) {
            const Outcome first = outcomeOf(r, 200);
            if (first != Outcome::Ok) {
                // A reply that arrived with the wrong status means the server does not speak
                // WebDAV; transport failures get their own reason from reasonOf.
                done(first, r.ok() ? QCoreApplication::translate("WebdavClient", "The server is not a WebDAV server") : reasonOf(r));
                return;
            }
            // Servers answer OPTIONS without looking at the login or the folder: ask for both.
            HttpRequest propfind = request(client, "PROPFIND", client.folderUrl(path), client.m_timeoutMs);
            // Only the status line and headers are awaited, so a large or slow body cannot delay
            // the verdict.
            propfind.withHeader("Depth", "0").withBody(pingBody, "application/xml; charset=utf-8").withHeadersOnly();
            const HttpCall second = HttpClient::send(propfind, context, [done](const HttpResult &r) {
                const Outcome outcome = outcomeOf(r, 207);
                // Both Ok and Cancelled carry an empty reason.
                done(outcome, outcome != Outcome::Failed ? QString()
                              : r.ok()                   ? QCoreApplication::translate("WebdavClient", "The server is not a WebDAV server")
                                                         : reasonOf(r));
            });
            // The second call is reported from inside the first handler, so whoever owns the calls
            // can also cancel the PROPFIND.
            if (started)
                started(second);
        });
    // The OPTIONS call is always reported first, before any reply can arrive.
    if (started)
        started(options);
}

HttpCall WebdavClient::list(const QString &path, QObject *context, ListHandler done) const
{
    HttpRequest propfind = request(*this, "PROPFIND", folderUrl(path), m_timeoutMs);
    propfind.withHeader("Depth", "1")
        .withBody(listingBody, "application/xml; charset=utf-8")
        .withMaxBody(maxListingBytes)
        .withDeadline(m_listingDeadlineMs);
    // Only the address is captured, since the parser needs just its path part to make hrefs
    // relative.
    const QString address = m_address;
    StepTrace::mark("webdav: listing asked");
    return HttpClient::send(propfind, context, [address, path, done](const HttpResult &r) {
        StepTrace::mark("webdav: listing received");
        Listing listing;
        // The status is recorded whatever the outcome, including 0 when no reply came.
        listing.status = r.status;
        listing.outcome = outcomeOf(r, 207);
        if (listing.outcome == Outcome::Ok) {
            auto entries = WebdavListingParser::parse(r.body, address, path);
            if (entries) {
                listing.entries = std::move(*entries);
            } else {
                // A 207 whose body cannot be parsed is downgraded to Failed, so Ok always comes
                // with entries.
                listing.outcome = Outcome::Failed;
                listing.reason = QCoreApplication::translate("WebdavClient", "The server's listing cannot be read");
            }
        } else if (listing.outcome == Outcome::Failed) {
            // A Cancelled listing keeps an empty reason, leaving the screen as it was.
            listing.reason = r.ok() ? QCoreApplication::translate("WebdavClient", "The server is not a WebDAV server") : reasonOf(r);
        }
        StepTrace::mark("webdav: listing read");
        done(listing);
    });
}
