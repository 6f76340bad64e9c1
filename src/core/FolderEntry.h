#pragma once

#include <QDateTime>
#include <QString>

// One entry of a listed folder, local or on a WebDAV server.
struct FolderEntry final {
    // Local: the absolute file-system path. WebDAV: the decoded path relative to the client's
    // address, beginning with "/" and, for a folder, ending with "/".
    QString path;
    // The last segment of the path, decoded; never empty.
    QString name;
    bool isFolder = false;
    // Local only: the entry is a symbolic link (its row shows a date, not a size).
    bool isLink = false;
    qint64 size = 0;
    // Invalid when the folder did not say.
    QDateTime modified;

    bool operator==(const FolderEntry &) const = default;
};
