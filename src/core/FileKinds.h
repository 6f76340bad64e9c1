#pragma once

#include "core/FolderEntry.h"

#include <QList>
#include <QString>

// What a file is, decided from its name alone, and which entries a folder listing shows.
namespace FileKinds {

// Extension lists: each extension preceded by a dot (see listTest).
inline const QString videoList = QStringLiteral(".mp4.mkv.mov.avi.rm.rmvb.wmv.asf.flv.f4v.webm.m4v.mpg.mpeg.mpe.ts.div");
inline const QString audioList = QStringLiteral(".mp3.wav.flac.m4a.aac.ogg.ape.wma");
inline const QString photoList = QStringLiteral(".jpg.jpeg.png.webp.gif.tiff.bmp.heif.svg.heic");
inline const QString localSubtitleList = QStringLiteral(".ass.ass.sub.srt.vtt");
inline const QString webdavSubtitleList = QStringLiteral(".ass.ssa.srt.vtt");

enum class Origin { Local, Webdav };

enum class FileKind {
    None,          // a name without an extension: choosing it does nothing
    Installer,
    Photo,
    Video,
    Audio,
    Unsupported,   // any other file
};

// The text after the last "." of the entry's name (the path's last segment), as written; ""
// when the name has no "." or ends with one.
QString extensionOf(const QString &path);

// True when extension is one of the list's extensions, whatever its case: "MP4" passes the
// video list, "p4" and "divx" do not, and "" passes no list. Cameras write upper-case names.
bool listTest(const QString &list, const QString &extension);

// Entries never shown in a listing: names beginning with "." or ending with ".db".
bool isHidden(const FolderEntry &entry);

// The area filter: folders and installer packages (extension "apk") always pass; for "Movie"
// the extension must pass the video or the photo list, for "Music" the audio list; any other
// area kind passes every file.
bool passesAreaFilter(const FolderEntry &entry, const QString &areaKind);

// Whether a listing of that area kind shows the entry.
bool isShown(const FolderEntry &entry, const QString &areaKind);

// Sorts a listing as it is shown: folders first, then files, each in natural name order
// (case-insensitive, "Ep 2" before "Ep 10", by the collation of the active language); names
// the collation holds equal keep a fixed order by their code points. Any thread.
void sortListing(QList<FolderEntry> &entries);

// The entries a listing of that area kind shows, in the order shown (see sortListing).
QList<FolderEntry> shownEntries(const QList<FolderEntry> &entries, const QString &areaKind);

// The entries that are not hidden, in the order shown; subtitles are taken from these.
QList<FolderEntry> visibleEntries(const QList<FolderEntry> &entries);

// The text at the right end of an entry's row: a file's size and modification date, else (a
// folder, or a local link) the date alone; the date is left out when unknown.
QString rowDetail(const FolderEntry &entry, Origin origin);

// The kind of a chosen file, by its extension whatever its case, alike for both origins: none
// without an extension, then installer ("apk"), photo, video and audio, in this order.
FileKind kindOf(const QString &path, Origin origin);

// The extension passes the list (play lists and subtitles).
bool isOfList(const QString &path, const QString &list);

} // namespace FileKinds
