#include "core/WebdavServerForm.h"

#include "core/WebdavAddress.h"

namespace WebdavServerForm {

Result check(const QString &name, const QString &scheme, const QString &address,
             const QString &userName, const QString &password)
{
    const QString typed = address.trimmed();
    if (typed.isEmpty())
        return {Problem::UrlEmpty, {}};
    const auto normalised = WebdavAddress::normalise(scheme, typed);
    const QString user = userName.trimmed();
    const QString pass = password.trimmed();
    if (user.isEmpty())
        return {Problem::UserNameEmpty, {}};
    if (pass.isEmpty())
        return {Problem::PasswordEmpty, {}};
    const QString shownName = name.trimmed();
    NetworkFolder record;
    record.name = shownName.isEmpty() ? normalised.address : shownName;
    record.networkAddress = normalised.address;
    record.path = normalised.path;
    record.userName = user;
    record.password = pass;
    record.protocol = NetworkFolder::webdav;
    return {Problem::None, record};
}

std::optional<QString> renamed(const QString &typed)
{
    const QString name = typed.trimmed();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

} // namespace WebdavServerForm
