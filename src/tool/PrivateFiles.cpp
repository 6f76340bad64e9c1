#include "tool/PrivateFiles.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace PrivateFiles {

namespace {

constexpr auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto ownerBits = ownerOnlyFile | QFileDevice::ExeOwner;
// The current user's view of the rights, which QFileInfo reports beside the owner's.
constexpr auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

} // namespace

bool narrowToOwner(const QString &path)
{
    const QFileDevice::Permissions now = QFileInfo(path).permissions();
    if ((now & ~(ownerBits | userBits)) == 0)
        return true;
    return QFile::setPermissions(path, now & ownerBits);
}

bool makeFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(folder).isDir())
        return narrowToOwner(folder);
    QStringList missing;
    for (QString at = folder; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    for (const QString &step : std::as_const(missing)) {
        // Another writer may make it at the same moment: what counts is that it is there.
        if (!QDir().mkdir(step, ownerBits) && !QFileInfo(step).isDir())
            return false;
    }
    return QFileInfo(folder).isDir() && narrowToOwner(folder);
}

bool openForWriting(QFileDevice &file)
{
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // On the open file itself (a QSaveFile's new copy), before any byte is in it.
    if (!file.setPermissions(ownerOnlyFile)) {
        // A QSaveFile must not be closed unsaved: cancelled, its new copy is dropped.
        if (auto *save = qobject_cast<QSaveFile *>(&file))
            save->cancelWriting();
        else
            file.close();
        return false;
    }
    return true;
}

} // namespace PrivateFiles
