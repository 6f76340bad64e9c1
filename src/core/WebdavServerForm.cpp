/*
 * Checks the WebDAV server form's fields and builds the source record from them, and trims a
 * rename.
 */
#include "core/WebdavServerForm.h"

#include "core/WebdavAddress.h"

namespace WebdavServerForm {

Result check(const QString &name, const QString &scheme, const QString &address,
             const QString &userName, const QString &password)
{
    const ServerForm::Typed typed = ServerForm::read(name, address, userName, password);
    // Any problem found while reading the fields is returned with an empty record.
    if (typed.problem != Problem::None)
        return {typed.problem, {}};
    const auto normalised = WebdavAddress::normalise(scheme, typed.address);
    NetworkFolder record;
    // An empty name falls back to the normalised address, so a record is never nameless.
    record.name = typed.name.isEmpty() ? normalised.address : typed.name;
    record.networkAddress = normalised.address;
    record.path = normalised.path;
    record.userName = typed.userName;
    record.password = typed.password;
    record.protocol = NetworkFolder::webdav;
    return {Problem::None, record};
}

std::optional<QString> renamed(const QString &typed)
{
    const QString name = typed.trimmed();
    // A name of only whitespace counts as empty and gives nullopt.
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

} // namespace WebdavServerForm
