/*
 * Reads and checks the sign-in form's fields through ServerForm::read and returns its problem with
 * an empty record. Otherwise it builds a NetworkFolder with the whole address, a fallback name and
 * the kind as its protocol.
 */
#include "core/MediaServerForm.h"

namespace MediaServerForm {

Result check(const QString &kind, const QString &name, const QString &scheme, const QString &address,
             const QString &userName, const QString &password)
{
    const ServerForm::Typed typed = ServerForm::read(name, address, userName, password);
    if (typed.problem != Problem::None)
        return {typed.problem, {}};
    const QString whole = ServerForm::withScheme(scheme, typed.address);
    NetworkFolder record;
    // An empty name falls back to the address with its scheme added.
    record.name = typed.name.isEmpty() ? whole : typed.name;
    record.networkAddress = whole;
    record.path = QString();
    record.userName = typed.userName;
    record.password = typed.password;
    record.protocol = kind;
    return {Problem::None, record};
}

QString defaultName(const QString &kind)
{
    // Plain concatenation: kind "Emby" gives "MyEmby".
    return QStringLiteral("My") + kind;
}

} // namespace MediaServerForm
