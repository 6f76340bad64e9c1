#include "core/WebdavListingParser.h"

#include "core/WebdavAddress.h"

#include <QXmlStreamReader>

#include <cstdlib>

namespace WebdavListingParser {

namespace {

const QString dav = QStringLiteral("DAV:");

bool isDav(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.namespaceUri() == dav && xml.name() == name;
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

void readProp(QXmlStreamReader &xml, Props &props)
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
            const qint64 size = xml.readElementText(QXmlStreamReader::IncludeChildElements)
                                    .trimmed().toLongLong(&ok);
            props.size = ok && size > 0 ? size : 0;
        } else if (isDav(xml, QLatin1String("getlastmodified"))) {
            props.modified = parseDate(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else {
            xml.skipCurrentElement();
        }
    }
}

// The properties of a propstat whose status is 200; nullopt for any other.
std::optional<Props> readPropstat(QXmlStreamReader &xml)
{
    Props props;
    int status = 0;
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1String("prop")))
            readProp(xml, props);
        else if (isDav(xml, QLatin1String("status")))
            status = statusCode(xml.readElementText(QXmlStreamReader::IncludeChildElements));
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

Response readResponse(QXmlStreamReader &xml)
{
    Response r;
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1String("href"))) {
            r.href = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (isDav(xml, QLatin1String("propstat"))) {
            if (const auto props = readPropstat(xml)) {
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
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || !isDav(xml, QLatin1String("multistatus")))
        return std::nullopt;

    const QString base = WebdavAddress::basePath(clientAddress);
    const QString listed = withoutTrailingSlashes(folderPath);
    QList<FolderEntry> entries;
    while (xml.readNextStartElement()) {
        if (!isDav(xml, QLatin1String("response"))) {
            xml.skipCurrentElement();
            continue;
        }
        const Response r = readResponse(xml);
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
    while (!xml.atEnd())
        xml.readNext();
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
