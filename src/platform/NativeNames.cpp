#include "platform/NativeNames.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace NativeNames {

namespace {
const QLatin1String fileScheme("file://");
}

bool decodable(const QByteArray &name)
{
    return !QFile::decodeName(name).contains(QChar::ReplacementCharacter);
}

std::optional<QList<Entry>> list(const QByteArray &nativeFolder, bool undecodableOnly)
{
    QList<Entry> entries;
#ifdef Q_OS_UNIX
    DIR *dir = ::opendir(nativeFolder.constData());
    if (!dir)
        return std::nullopt;
    QByteArray base = nativeFolder;
    // This puts one slash between folder and name: "/tmp" and "a" give "/tmp/a", and "/" stays
    // "/".
    if (!base.endsWith('/'))
        base.append('/');
    while (const dirent *d = ::readdir(dir)) {
        const QByteArray name(d->d_name);
        if (name == "." || name == ".." || (undecodableOnly && decodable(name)))
            continue;
        Entry e;
        e.nativePath = base + name;
        e.name = QString::fromUtf8(name);
        struct stat st {};
        // lstat comes first, to learn whether the entry is a link. A link is then stat-ed to
        // describe its target, and a dangling link gets zeroed status: not a folder, size 0, no
        // time.
        if (::lstat(e.nativePath.constData(), &st) == 0) {
            e.isLink = S_ISLNK(st.st_mode);
            if (e.isLink && ::stat(e.nativePath.constData(), &st) != 0)
                st = {};
            e.isDir = S_ISDIR(st.st_mode);
            e.size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
            if (st.st_mtime)
                e.modified = QDateTime::fromSecsSinceEpoch(st.st_mtime);
        }
        entries.append(e);
    }
    ::closedir(dir);
#else
    if (!undecodableOnly)
        return std::nullopt;
    Q_UNUSED(nativeFolder);
#endif
    return entries;
}

QString fileUrl(const QByteArray &nativePath)
{
    return fileScheme + QString::fromLatin1(nativePath.toPercentEncoding("/"));
}

bool isFileUrl(const QString &path)
{
    return path.startsWith(fileScheme);
}

QByteArray nativePath(const QString &pathOrFileUrl)
{
    if (isFileUrl(pathOrFileUrl))
        return QByteArray::fromPercentEncoding(pathOrFileUrl.mid(fileScheme.size()).toLatin1());
    return QFile::encodeName(pathOrFileUrl);
}

} // namespace NativeNames
