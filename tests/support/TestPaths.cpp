#include "TestPaths.h"

#include "tool/BuildSettings.h"
#include "tool/Global.h"
#include "tool/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace TestSupport {

void isolateStandardPaths()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvix"));
    // No test reaches past the loopback: the update check runs only where a test starts a backend.
    BuildSettings::instance().backendUrl.clear();
    removeStore();
}

void removeStore()
{
    Global::instance().pref.reset();
    const QString path = SettingsStore::defaultPath();
    // A killed store test may leave a folder where a file belongs.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = path + suffix;
        if (QFileInfo(file).isDir())
            QDir(file).removeRecursively();
        else
            QFile::remove(file);
    }
}

} // namespace TestSupport
