/*
 * Turns an HttpRequest value into what goes on the wire. Each with…() step sets one field and
 * returns the request for chaining. address() merges the query items into the URL's own query, and
 * encodedBody() chooses the encoding from whichever alternative the body variant holds.
 * carriesLogin() checks the header names and both sources of query items for credential-like
 * names.
 */
#include "tool/HttpRequest.h"

#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>

namespace {

// Joins the fields as name=value pairs separated by '&', with both sides percent-encoded; e.g. {a,
// "x y"}, {b, "1&2"} gives a=x%20y&b=1%262. An empty list gives an empty body.
QByteArray formEncoded(const QList<HttpRequest::FormField> &fields)
{
    QByteArray out;
    for (const auto &f : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(f.name) + '=' + QUrl::toPercentEncoding(f.value);
    }
    return out;
}

// Quotes a name for a Content-Disposition parameter; quotes and line breaks are escaped as
// browsers do, so a name cannot end the header.
QByteArray quoted(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    utf8.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + utf8 + '"';
}

// Each part opens with --boundary and a Content-Disposition line, then an optional filename and
// Content-Type, a blank line, the raw data and CRLF; the closing --boundary-- follows the last
// part. Names go through quoted(), but data is copied unchanged, so the boundary must not occur in
// it.
QByteArray multipart(const QList<HttpRequest::Part> &parts, const QByteArray &boundary)
{
    QByteArray out;
    for (const auto &p : parts) {
        out += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(p.name);
        if (!p.fileName.isEmpty())
            out += "; filename=" + quoted(p.fileName);
        out += "\r\n";
        if (!p.contentType.isEmpty())
            out += "Content-Type: " + p.contentType + "\r\n";
        out += "\r\n" + p.data + "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

// True when any part's data holds the boundary bytes; names and file names are not checked.
bool boundaryOccurs(const QList<HttpRequest::Part> &parts, const QByteArray &boundary)
{
    return std::any_of(parts.cbegin(), parts.cend(),
                       [&](const HttpRequest::Part &p) { return p.data.contains(boundary); });
}

} // namespace

HttpRequest::HttpRequest(QByteArray method, QUrl url)
    : method(std::move(method))
    , url(std::move(url))
{
}

HttpRequest &HttpRequest::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

HttpRequest &HttpRequest::withQuery(const QString &name, const QString &value)
{
    query.append({name, value});
    return *this;
}

HttpRequest &HttpRequest::withJson(const QJsonDocument &json)
{
    body = json;
    return *this;
}

HttpRequest &HttpRequest::withForm(QList<FormField> fields)
{
    body = std::move(fields);
    return *this;
}

HttpRequest &HttpRequest::withMultipart(QList<Part> parts)
{
    body = std::move(parts);
    return *this;
}

HttpRequest &HttpRequest::withBody(QByteArray data, QByteArray contentType)
{
    body = Raw{std::move(data), std::move(contentType)};
    return *this;
}

HttpRequest &HttpRequest::withTimeouts(int connectMs, int transferMs)
{
    connectTimeoutMs = connectMs;
    transferTimeoutMs = transferMs;
    return *this;
}

HttpRequest &HttpRequest::withHeadersOnly()
{
    headersOnly = true;
    return *this;
}

HttpRequest &HttpRequest::withMaxBody(qint64 bytes)
{
    maxBodyBytes = bytes;
    return *this;
}

HttpRequest &HttpRequest::withDeadline(int ms)
{
    deadlineMs = ms;
    return *this;
}

bool HttpRequest::carriesLogin() const
{
    // Names are compared lowercased, so Authorization, Proxy-Authorization and X-Api-Key all
    // match; values are never looked at.
    for (const auto &[name, value] : headers) {
        const QByteArray n = name.toLower();
        if (n == "cookie" || n.contains("authorization") || n.contains("token") || n.contains("api-key"))
            return true;
    }
    const auto isKey = [](const QString &name) { return name.compare(QLatin1String("api_key"), Qt::CaseInsensitive) == 0; };
    if (std::any_of(query.cbegin(), query.cend(), [&](const auto &item) { return isKey(item.first); }))
        return true;
    // Query items already written into the URL count as well, not only those added with
    // withQuery().
    const QList<std::pair<QString, QString>> own = QUrlQuery(url).queryItems();
    return std::any_of(own.cbegin(), own.cend(), [&](const auto &item) { return isKey(item.first); });
}

QUrl HttpRequest::address() const
{
    if (query.isEmpty())
        return url;
    // Starts from the URL's query in its fully encoded form, so earlier escapes stay as they are
    // when the encoded pairs are appended and the query is set back in StrictMode; e.g. ?a=1 plus
    // (b, "x+y") becomes ?a=1&b=x%2By.
    QByteArray encoded = url.query(QUrl::FullyEncoded).toLatin1();
    for (const auto &[name, value] : query) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QUrl out = url;
    out.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return out;
}

HttpRequest::Encoded HttpRequest::encodedBody() const
{
    if (const auto *json = std::get_if<QJsonDocument>(&body))
        return {json->toJson(QJsonDocument::Compact), "application/json"};
    if (const auto *fields = std::get_if<QList<FormField>>(&body))
        return {formEncoded(*fields), "application/x-www-form-urlencoded"};
    if (const auto *parts = std::get_if<QList<Part>>(&body)) {
        QByteArray boundary;
        // Two random 64-bit values in hex form the boundary, drawn again while any part's data
        // contains it. Each call can therefore produce a different boundary and different bytes.
        do {
            boundary = "tarvix-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
                + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        } while (boundaryOccurs(*parts, boundary));
        return {multipart(*parts, boundary), "multipart/form-data; boundary=" + boundary};
    }
    if (const auto *raw = std::get_if<Raw>(&body))
        return {raw->data, raw->contentType};
    // std::monostate means no body, so the data and the content type are both empty.
    return {};
}
