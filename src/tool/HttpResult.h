#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The outcome of one HTTP request: how it ended, and for a reply the status, headers and body.
class HttpResult final {
public:
    enum class Kind {
        Done,        // a 2xx reply
        Status,      // any other HTTP status; status, headers and body are those of the reply.
                     // Also a redirect not followed (to another origin with a login, from
                     // https to http, or one that would change the method): its 3xx status
        TimedOut,    // the connect or the transfer time-out, or the deadline, ran out
        Unreachable, // refused, host unknown, no route, or an address that is not http(s)
        Tls,         // the TLS handshake failed or the certificate was not trusted
        Cancelled,   // cancelled through its HttpCall
        Unreadable,  // the peer answered something that is not an HTTP reply, or hung up
        WriteFailed, // a download could not be written to its file
        TooLarge,    // the reply's body was larger than the request's maxBodyBytes; body empty
    };
    using Header = std::pair<QByteArray, QByteArray>;

    bool ok() const { return kind == Kind::Done; }
    // The body as UTF-8 text (invalid sequences replaced).
    QString text() const { return QString::fromUtf8(body); }
    // The body as JSON; nothing when it is not JSON.
    std::optional<QJsonDocument> json() const;
    // The first value of a reply header, name compared case-insensitively; empty when absent.
    QByteArray header(const QByteArray &name) const;

    Kind kind = Kind::Unreachable;
    int status = 0;       // 0 when no reply came
    QList<Header> headers;
    QByteArray body;      // empty for a download that succeeded (the bytes are in the file)
    QString detail;       // the network layer's description of a failure, for diagnostics
};
