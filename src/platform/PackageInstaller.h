#pragma once

#include <QString>

// Installs an application package. Desktop systems have no such installer: every request
// fails (the caller then shows nothing).
namespace PackageInstaller {
bool install(const QString &path);
}
