#include "core/MediaServerForm.h"

namespace MediaServerForm {

QString normaliseAddress(const QString &scheme, const QString &typed)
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

Result check(const QString &kind, const QString &name, const QString &scheme, const QString &address,
             const QString &userName, const QString &password)
{
    const QString typed = address.trimmed();
    if (typed.isEmpty())
        return {Problem::UrlEmpty, {}};
    const QString normalised = normaliseAddress(scheme, typed);
    const QString user = userName.trimmed();
    const QString pass = password.trimmed();
    if (user.isEmpty())
        return {Problem::UserNameEmpty, {}};
    if (pass.isEmpty())
        return {Problem::PasswordEmpty, {}};
    const QString shownName = name.trimmed();
    NetworkFolder record;
    record.name = shownName.isEmpty() ? normalised : shownName;
    record.networkAddress = normalised;
    record.path = QString();
    record.userName = user;
    record.password = pass;
    record.protocol = kind;
    return {Problem::None, record};
}

QString defaultName(const QString &kind)
{
    return QStringLiteral("My") + kind;
}

} // namespace MediaServerForm
