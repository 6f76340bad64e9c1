/*
 * Turns a typed WebDAV address into a stored address and path, and converts between the client
 * form and the base form by adding or dropping one trailing "/". It also builds percent-encoded
 * file URLs and Basic-authorization credentials.
 */
#include "core/WebdavAddress.h"

#include "core/ServerForm.h"

#include <QUrl>

namespace WebdavAddress {

Normalised normalise(const QString &scheme, const QString &typed)
{
    const QString address = ServerForm::withScheme(scheme, typed);
    Normalised result{address, {}};
    const qsizetype cut = address.indexOf(QLatin1String("dav/"));
    if (cut >= 0) {
        // Everything after the first "dav/" is the folder, however many more it holds.
        result.address = address.left(cut + 3);
        result.path = u'/' + address.mid(cut + 4);
    }
    return result;
}

QString clientAddress(const QString &networkAddress)
{
    return networkAddress.endsWith(u'/') ? networkAddress : networkAddress + u'/';
}

QString baseAddress(const QString &clientAddress)
{
    return clientAddress.endsWith(u'/') ? clientAddress.chopped(1) : clientAddress;
}

QString encodePath(const QString &decodedPath)
{
    QString out;
    out.reserve(decodedPath.size() + 16);
    // Splitting on "/" keeps empty segments, so leading and doubled slashes survive: "/a b" splits
    // into "" and "a b" and gives "/a%20b".
    const auto segments = QStringView(decodedPath).split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            out += u'/';
        out += QString::fromLatin1(QUrl::toPercentEncoding(segments[i].toString()));
    }
    return out;
}

QString fileUrl(const QString &baseAddress, const QString &decodedPath)
{
    return baseAddress + encodePath(decodedPath);
}

QString credentialText(const QString &userName, const QString &password)
{
    return QString::fromLatin1((userName + u':' + password).toUtf8().toBase64());
}

QString basePath(const QString &clientAddress)
{
    // FullyDecoded turns %20 back into a space. Every trailing slash is chopped, so a path of "/"
    // becomes "".
    QString path = QUrl(clientAddress).path(QUrl::FullyDecoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace WebdavAddress
