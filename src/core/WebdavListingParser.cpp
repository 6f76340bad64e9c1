#include "core/WebdavListingParser.h"

#include "core/WebdavAddress.h"

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>

namespace WebdavListingParser {

namespace {

const QString dav = QStringLiteral("DAV:");

// A listing nests six elements deep; properties servers add may nest a few more. A document
// nested deeper is refused before the reader's element stack grows with it.
constexpr int maxDepth = 64;

// The XML reader with the depth of the element it is in, so that every step can refuse a
// document nested past maxDepth: the steps below replace the reader's own
// readNextStartElement, skipCurrentElement and readElementText, which descend without bound.
class Reader final {
public:
    // body must outlive the reader, which reads it in pieces.
    explicit Reader(const QByteArray &body) : m_body(body) {}

    // The next child start element of the current element; false at the current element's end
    // (or on an error).
    bool readNextStartElement()
    {
        while (step()) {
            if (xml.isStartElement())
                return true;
            if (xml.isEndElement())
                return false;
        }
        return false;
    }

    // Reads to the end of the current element.
    void skipCurrentElement()
    {
        const int level = depth;
        while (depth >= level && step()) { }
    }

    // The text of the current element and its descendants; the reader ends on its end tag.
    QString readElementText()
    {
        QString text;
        const int level = depth;
        while (depth >= level && step()) {
            if (xml.isCharacters())
                text += xml.text();
        }
        return text;
    }

    // Reads what is left, so that a broken end shows as an error.
    void readToEnd()
    {
        while (step()) { }
    }

    bool hasError() const { return xml.hasError(); }

    QXmlStreamReader xml;

private:
    // One token; false at the end of the document or on an error.
    bool step()
    {
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return false;
        xml.readNext();
        // The body goes in piece by piece, so that the reader never holds all of it decoded.
        while (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && m_fed < m_body.size()) {
            const qsizetype size = std::min(pieceSize, m_body.size() - m_fed);
            xml.addData(QByteArray::fromRawData(m_body.constData() + m_fed, size));
            m_fed += size;
            xml.readNext();
        }
        if (xml.isStartElement() && ++depth > maxDepth)
            xml.raiseError(QStringLiteral("elements nested too deep"));
        else if (xml.isEndElement())
            --depth;
        return !xml.hasError() && !xml.atEnd();
    }

    static constexpr qsizetype pieceSize = 1 << 20;
    const QByteArray &m_body;
    qsizetype m_fed = 0;
    int depth = 0;
};

bool isDav(const Reader &reader, QLatin1String name)
{
    return reader.xml.namespaceUri() == dav && reader.xml.name() == name;
}

struct Props {
    bool isFolder = false;
    qint64 size = 0;
    QDateTime modified;
};

// "HTTP/1.1 200 OK" gives 200; 0 when there is no number.
int statusCode(const QString &line)
{
    const auto parts = QStringView(line).trimmed().split(u' ', Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

QDateTime parseDate(const QString &text)
{
    QString t = text.trimmed();
    // HTTP dates end in "GMT", which Qt's RFC 2822 reading does not take for a zone.
    if (t.endsWith(QLatin1String(" GMT")) || t.endsWith(QLatin1String(" UTC")))
        t = t.chopped(3) + QLatin1String("+0000");
    QDateTime time = QDateTime::fromString(t, Qt::RFC2822Date);
    if (!time.isValid())
        time = QDateTime::fromString(t, Qt::ISODate);
    return time.isValid() ? time.toLocalTime() : QDateTime();
}

// Dates already read in this listing: files copied together share their stamp, and each
// conversion to local time costs the system a look at its time zone.
using DateMemo = QHash<QString, QDateTime>;

QDateTime memoDate(DateMemo &memo, const QString &text)
{
    if (const auto it = memo.constFind(text); it != memo.cend())
        return *it;
    const QDateTime time = parseDate(text);
    if (memo.size() < 4096)
        memo.insert(text, time);
    return time;
}

void readProp(Reader &xml, Props &props, DateMemo &dates)
{
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1String("resourcetype"))) {
            while (xml.readNextStartElement()) {
                if (isDav(xml, QLatin1String("collection")))
                    props.isFolder = true;
                xml.skipCurrentElement();
            }
        } else if (isDav(xml, QLatin1String("getcontentlength"))) {
            bool ok = false;
            const qint64 size = xml.readElementText()
                                    .trimmed().toLongLong(&ok);
            props.size = ok && size > 0 ? size : 0;
        } else if (isDav(xml, QLatin1String("getlastmodified"))) {
            props.modified = memoDate(dates, xml.readElementText());
        } else {
            xml.skipCurrentElement();
        }
    }
}

// The properties of a propstat whose status is 200; nullopt for any other.
std::optional<Props> readPropstat(Reader &xml, DateMemo &dates)
{
    Props props;
    int status = 0;
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1String("prop")))
            readProp(xml, props, dates);
        else if (isDav(xml, QLatin1String("status")))
            status = statusCode(xml.readElementText());
        else
            xml.skipCurrentElement();
    }
    return status == 200 ? std::optional<Props>(props) : std::nullopt;
}

struct Response {
    QString href;
    bool found = false;   // a propstat with status 200 was read
    Props props;
};

Response readResponse(Reader &xml, DateMemo &dates)
{
    Response r;
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1String("href"))) {
            r.href = xml.readElementText().trimmed();
        } else if (isDav(xml, QLatin1String("propstat"))) {
            if (const auto props = readPropstat(xml, dates)) {
                // Properties may be spread over several propstats of status 200.
                r.props.isFolder = r.props.isFolder || props->isFolder;
                if (props->size > 0)
                    r.props.size = props->size;
                if (props->modified.isValid())
                    r.props.modified = props->modified;
                r.found = true;
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return r;
}

QString withoutTrailingSlashes(QString path)
{
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

QString decodeHref(const QString &href)
{
    QString path = href;
    const qsizetype scheme = path.indexOf(QLatin1String("://"));
    if (scheme > 0 && !path.left(scheme).contains(u'/')) {
        const qsizetype slash = path.indexOf(u'/', scheme + 3);
        path = slash < 0 ? QStringLiteral("/") : path.mid(slash);
    }
    return QString::fromUtf8(QByteArray::fromPercentEncoding(path.toUtf8()));
}

std::optional<QList<FolderEntry>> parse(const QByteArray &body, const QString &clientAddress,
                                        const QString &folderPath)
{
    Reader xml(body);
    if (!xml.readNextStartElement() || !isDav(xml, QLatin1String("multistatus")))
        return std::nullopt;

    const QString base = WebdavAddress::basePath(clientAddress);
    const QString listed = withoutTrailingSlashes(folderPath);
    QList<FolderEntry> entries;
    DateMemo dates;
    while (xml.readNextStartElement()) {
        if (!isDav(xml, QLatin1String("response"))) {
            xml.skipCurrentElement();
            continue;
        }
        const Response r = readResponse(xml, dates);
        if (!r.found || r.href.isEmpty())
            continue;
        const QString decoded = decodeHref(r.href);
        if (!decoded.startsWith(base) || (decoded.size() > base.size() && decoded[base.size()] != u'/'))
            continue;
        const QString relative = withoutTrailingSlashes(decoded.mid(base.size()));
        if (relative == listed || relative.isEmpty())
            continue;
        FolderEntry e;
        e.name = relative.section(u'/', -1);
        if (e.name.isEmpty())
            continue;
        e.isFolder = r.props.isFolder;
        e.path = e.isFolder ? relative + u'/' : relative;
        e.size = e.isFolder ? 0 : r.props.size;
        e.modified = r.props.modified;
        entries.append(e);
    }
    xml.readToEnd();
    if (xml.hasError())
        return std::nullopt;
    return entries;
}

} // namespace WebdavListingParser

int fuzzWebdavListing(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    static const struct {
        const char *client;
        const char *folder;
    } places[] = {{"http://127.0.0.1:8080/", ""}, {"http://127.0.0.1/dav/", "/movies"},
                  {"https://host/remote.php/webdav/", "/a b/"}};
    for (const auto &place : places) {
        const auto entries = WebdavListingParser::parse(body, QLatin1String(place.client),
                                                        QString::fromUtf8(place.folder));
        if (!entries)
            continue;
        for (const FolderEntry &e : *entries) {
            const bool ok = e.path.startsWith(u'/') && !e.name.isEmpty() && !e.name.contains(u'/')
                && e.path.endsWith(u'/') == e.isFolder && e.size >= 0;
            if (!ok)
                std::abort();
        }
    }
    return 0;
}
