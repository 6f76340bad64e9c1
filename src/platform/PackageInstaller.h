#pragma once

#include <QString>

// Installs an application package. Desktop systems have no such installer: every request
// fails with the error "unsupported device" (the caller then shows nothing).
namespace PackageInstaller {

struct Result {
    bool success = false;
    QString error;
};

Result install(const QString &path);

} // namespace PackageInstaller
