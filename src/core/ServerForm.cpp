/*
 * Helpers the server forms share. read trims every field and reports only the first empty required
 * one; withScheme completes an address.
 */
#include "core/ServerForm.h"

namespace ServerForm {

Typed read(const QString &name, const QString &address, const QString &userName, const QString &password)
{
    // The password is trimmed as well. An empty name is never a problem.
    Typed typed{Problem::None, name.trimmed(), address.trimmed(), userName.trimmed(), password.trimmed()};
    if (typed.address.isEmpty())
        typed.problem = Problem::UrlEmpty;
    else if (typed.userName.isEmpty())
        typed.problem = Problem::UserNameEmpty;
    else if (typed.password.isEmpty())
        typed.problem = Problem::PasswordEmpty;
    return typed;
}

QString withScheme(const QString &scheme, const QString &typed)
{
    QString address = typed;
    // Only a scheme in front counts: a host whose name holds "http" still needs one.
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        address.prepend(scheme);
    if (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

} // namespace ServerForm
