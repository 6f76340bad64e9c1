#pragma once

#include "core/FileKinds.h"
#include "core/FolderEntry.h"
#include "models/Item.h"
#include "models/JSubtitle.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What choosing a file of a folder hands to a player: the file's kind, the play list of that
// kind (the files of that kind the listing shows, in the order shown) and the index of the
// chosen file in it.
struct FileChoice {
    FileKinds::FileKind kind = FileKinds::FileKind::None;
    QString location;      // where the chosen file is: its path, or its URL on a server
    QList<Item> items;     // Video (with subtitles) or Audio
    QStringList photos;    // Photo: locations
    int index = 0;
    QMap<QString, QString> headers;   // HTTP headers every request for these files needs
};

// The play lists of one folder browser. Local folders locate entries by their path;
// WebDAV folders by the base address followed by the path encoded again.
class FolderPlayList final {
public:
    static FolderPlayList local();
    // clientAddress: the WebDAV client's address, with or without its trailing "/".
    static FolderPlayList webdav(const QString &clientAddress);

    FileKinds::Origin origin() const { return m_origin; }
    QString locationOf(const FolderEntry &entry) const;

    // The kind of the chosen entry and, for photos, videos and audio, its play list and index.
    // entries: the folder's full listing; areaKind: the browser's, which decides what is shown.
    // Play lists hold only shown files; subtitles are taken from the entries not hidden.
    FileChoice choose(const QList<FolderEntry> &entries, const FolderEntry &chosen,
                      const QString &areaKind) const;

    // Subtitles of the folder: the entries passing the origin's subtitle list, titled by name.
    QList<JSubtitle> subtitles(const QList<FolderEntry> &entries) const;
    // Items of the entries passing the list: id is the running number, name the file name,
    // url the location. Videos get the subtitles whose title contains their base name.
    QList<Item> items(const QList<FolderEntry> &entries, const QString &list,
                      const QList<JSubtitle> &subtitles = {}) const;
    QStringList photos(const QList<FolderEntry> &entries) const;

    // The part of a video's name before the first occurrence of "." and its extension (in any
    // case); the whole name when it has no extension.
    static QString baseName(const QString &name);

private:
    FolderPlayList(FileKinds::Origin origin, const QString &baseAddress);

    FileKinds::Origin m_origin;
    QString m_baseAddress;
};
