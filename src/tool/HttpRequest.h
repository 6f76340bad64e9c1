#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>
#include <variant>

// One HTTP request as a value: method (any verb, e.g. GET, POST, OPTIONS, PROPFIND), address,
// headers, query items, an optional body and two time-outs. Built with the with…() steps:
//   HttpRequest(u"PROPFIND"_s, url).withHeader("Depth", "1").withBody(xml, "application/xml")
// Sent by HttpClient. Any thread may build one; it holds no resources.
class HttpRequest final {
public:
    using Header = std::pair<QByteArray, QByteArray>;

    struct FormField {
        QString name;
        QString value;
    };
    // One part of a multipart/form-data body; a part with a file name is sent as a file.
    struct Part {
        QString name;
        QByteArray data;
        QString fileName;
        QByteArray contentType;
    };
    struct Raw {
        QByteArray data;
        QByteArray contentType;
    };
    // No body, JSON, an URL-encoded form, multipart/form-data, or raw bytes.
    using Body = std::variant<std::monostate, QJsonDocument, QList<FormField>, QList<Part>, Raw>;

    // Bytes and Content-Type of an encoded body; both empty for no body.
    struct Encoded {
        QByteArray data;
        QByteArray contentType;
    };

    HttpRequest() = default;
    HttpRequest(QByteArray method, QUrl url);
    static HttpRequest get(const QUrl &url) { return {"GET", url}; }
    static HttpRequest post(const QUrl &url) { return {"POST", url}; }

    HttpRequest &withHeader(const QByteArray &name, const QByteArray &value);
    HttpRequest &withQuery(const QString &name, const QString &value);
    HttpRequest &withJson(const QJsonDocument &json);
    HttpRequest &withForm(QList<FormField> fields);
    HttpRequest &withMultipart(QList<Part> parts);
    HttpRequest &withBody(QByteArray data, QByteArray contentType);
    // Milliseconds; 0 turns that time-out off.
    HttpRequest &withTimeouts(int connectMs, int transferMs);
    // Ends the request as soon as the status line and headers of the final reply are in:
    // the result has them and no body, and the rest of the reply is not waited for.
    HttpRequest &withHeadersOnly();
    // Largest reply body kept, in bytes; 0 lifts the limit. See maxBodyBytes.
    HttpRequest &withMaxBody(qint64 bytes);
    // Longest the whole request may take, in ms; 0 lifts it. See deadlineMs.
    HttpRequest &withDeadline(int ms);

    // Whether the request carries a login or a token: an Authorization, Proxy-Authorization or
    // Cookie header, a header whose name holds "token", "authorization" or "api-key", or an
    // "api_key" query item. Such a request never follows a redirect to another origin.
    bool carriesLogin() const;

    // The address with the query items appended, percent-encoded ("+" and "&" included), to
    // any query it already has.
    QUrl address() const;
    // The body as it goes on the wire. A multipart boundary is chosen so that it occurs in
    // no part.
    Encoded encodedBody() const;

    QByteArray method = "GET";
    QUrl url;
    QList<Header> headers;
    QList<std::pair<QString, QString>> query;
    Body body;
    // Until the connection is up and the request is written (TLS handshake included).
    int connectTimeoutMs = 15000;
    // Longest silence while the request is sent or the reply is read; a server that never
    // answers cannot hold a screen for ever.
    int transferTimeoutMs = 30000;
    bool headersOnly = false;
    // A reply whose body grows past this ends as HttpResult::Kind::TooLarge, at once when its
    // Content-Length announces more; nothing of it is kept. A download's file is not bound by
    // it (only the body of a non-2xx reply is).
    static constexpr qint64 defaultMaxBodyBytes = 64 * 1024 * 1024;
    qint64 maxBodyBytes = defaultMaxBodyBytes;
    // From the start to the end of the whole request, however steadily bytes trickle in; when
    // it runs out the request ends as HttpResult::Kind::TimedOut. -1 takes the client's
    // default: defaultDeadlineMs for send(), none for a download (it shows its progress and
    // can be cancelled).
    static constexpr int defaultDeadlineMs = 120000;
    int deadlineMs = -1;
};
