#pragma once

#include "core/FolderEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// Reads the multi-status body of a Depth 1 PROPFIND into the entries of the listed folder.
// Elements are matched by the "DAV:" namespace, whatever prefix the server writes; properties
// are read only from a propstat whose status is 200. Hrefs may be absolute paths or full URLs
// with upper- or lower-case percent escapes ("+" is a plus); they are decoded and made
// relative to the client's address. The listed folder itself is left out, with or without
// a trailing "/" on its href, and so are hrefs outside the client's address. Any thread.
namespace WebdavListingParser {

// clientAddress: the client's address (its path part is the prefix of every href);
// folderPath: the listed folder relative to it ("" or beginning with "/").
// nullopt when the body is not well-formed XML or its root is not a DAV: multistatus.
std::optional<QList<FolderEntry>> parse(const QByteArray &body, const QString &clientAddress,
                                        const QString &folderPath);

// Decodes an href into a path: the scheme and authority of a full URL dropped, percent
// escapes decoded as UTF-8.
QString decodeHref(const QString &href);

} // namespace WebdavListingParser

// libFuzzer entry: parses the bytes against a few client addresses and folders and aborts
// when an entry breaks the contract above.
int fuzzWebdavListing(const std::uint8_t *data, std::size_t size);
