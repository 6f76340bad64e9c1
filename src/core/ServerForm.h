#pragma once

#include <QString>

// What the forms of WebDAV and media servers share: the typed address made whole, and the
// checks of the fields in the order the forms report them.
namespace ServerForm {

enum class Problem {
    None,
    UrlEmpty,
    UserNameEmpty,
    PasswordEmpty,
};

// The trimmed fields of a form, or the first problem (address, user name, password).
struct Typed {
    Problem problem = Problem::None;
    QString name;
    QString address;
    QString userName;
    QString password;
};
Typed read(const QString &name, const QString &address, const QString &userName, const QString &password);

// A typed address (already trimmed) with the scheme ("http://" or "https://") put in front
// unless it already begins with "http://" or "https://" (any case), then one trailing "/"
// removed: "10.0.0.5:8096//" gives "http://10.0.0.5:8096/".
QString withScheme(const QString &scheme, const QString &typed);

} // namespace ServerForm
