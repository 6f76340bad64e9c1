#pragma once

#include "models/NetworkFolder.h"

#include <QString>

// The checks of the media-server sign-in form before it signs in.
namespace MediaServerForm {

enum class Problem {
    None,
    UrlEmpty,
    UserNameEmpty,
    PasswordEmpty,
};

struct Result {
    Problem problem = Problem::None;
    // With no problem: name, networkAddress, path "", userName, password and protocol (the
    // kind). auth, userID and token come from the sign-in.
    NetworkFolder record;
};

// A typed address (already trimmed) made into a source's address: the scheme ("http://" or
// "https://") is put in front unless the address already begins with "http://" or "https://"
// (any case), and then one trailing "/" is removed. "10.0.0.5:8096//" gives
// "http://10.0.0.5:8096/"; "myhttpbox:8096" gives "http://myhttpbox:8096".
QString normaliseAddress(const QString &scheme, const QString &typed);

// Trims every field (the password too), checks them in the order address, user name,
// password, and names the source after its normalised address when the name is empty.
Result check(const QString &kind, const QString &name, const QString &scheme, const QString &address,
             const QString &userName, const QString &password);

// The name a new source of the kind starts with: "MyEmby" or "MyJellyfin".
QString defaultName(const QString &kind);

} // namespace MediaServerForm
