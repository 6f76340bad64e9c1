#include "TestPaths.h"

#include "tool/Global.h"
#include "tool/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace TestSupport {

void isolateStandardPaths()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvix"));
    removeStore();
}

void removeStore()
{
    Global::instance().pref.reset();
    const QString path = SettingsStore::defaultPath();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

} // namespace TestSupport
