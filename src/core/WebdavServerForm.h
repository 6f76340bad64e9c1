#pragma once

#include "core/ServerForm.h"
#include "models/NetworkFolder.h"

#include <QString>

// The checks of the server form, before its connection test, and of the rename form.
namespace WebdavServerForm {

using Problem = ServerForm::Problem;

struct Result {
    Problem problem = Problem::None;
    // With no problem: name, networkAddress, path, userName, password and protocol "Webdav".
    NetworkFolder record;
};

// Trims every field, normalises the address with the scheme ("http://" or "https://") and
// names the record after the normalised address when the name is empty.
Result check(const QString &name, const QString &scheme, const QString &address,
             const QString &userName, const QString &password);

// The default name of a new server.
inline const QString defaultName = QStringLiteral("MyWebDav");

// The trimmed new name of a renamed source; nullopt when it is empty.
std::optional<QString> renamed(const QString &typed);

} // namespace WebdavServerForm
