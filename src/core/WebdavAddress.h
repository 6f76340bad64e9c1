#pragma once

#include <QString>

// Addresses of WebDAV servers and of the files on them.
namespace WebdavAddress {

struct Normalised {
    QString address;   // scheme, host, optional port and leading path; no trailing "/"
    QString path;      // "" or "/" followed by the folder part of the typed address
};

// A typed server address (already trimmed) made into a record's address and path: the
// scheme is put in front unless it already begins with "http://" or "https://" (any case);
// one trailing "/" is removed; an address containing "dav/" is cut after its first "dav",
// the rest becoming the path. "host/dav/movies/" gives http://host/dav and /movies.
Normalised normalise(const QString &scheme, const QString &typed);

// The address a client of networkAddress works with: one trailing "/" added when missing.
QString clientAddress(const QString &networkAddress);

// A client address with one trailing "/" removed, ready to have an entry's path appended.
QString baseAddress(const QString &clientAddress);

// The decoded path percent-encoded again segment by segment, every "/" kept: "/a b/#1.mkv"
// gives "/a%20b/%231.mkv". Everything but letters, digits and "-._~" is encoded, UTF-8 first.
QString encodePath(const QString &decodedPath);

// The URL of an entry: base address followed by its encoded path.
QString fileUrl(const QString &baseAddress, const QString &decodedPath);

// Base64 of the UTF-8 of "user:password", for HTTP Basic authorization.
QString credentialText(const QString &userName, const QString &password);

// The path part of a client address, decoded and without a trailing "/": "/dav" for
// "http://host/dav/", "" for "http://host:5005/".
QString basePath(const QString &clientAddress);

} // namespace WebdavAddress
