#pragma once

#include "models/NetworkFolder.h"

#include <QMetaType>
#include <QString>

// What a folder browser page is opened with: the source it belongs to (for a WebDAV source
// its server and login), the title, the folder to list, the area kind ("Movie", "Music" or
// anything else for every file) and whether it is the source's root page.
struct BrowseFolder final {
    NetworkFolder source;
    QString folderName;
    QString path;
    QString type;
    bool isRoot = false;

    // The root page of a source.
    static BrowseFolder root(const NetworkFolder &source)
    {
        return {source, source.name.value_or(QString()), source.path.value_or(QString()),
                source.type.value_or(QString()), true};
    }
};
Q_DECLARE_METATYPE(BrowseFolder)
