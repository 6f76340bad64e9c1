#pragma once

#include "core/ServerForm.h"
#include "models/NetworkFolder.h"

#include <QString>

// The checks of the media-server sign-in form before it signs in.
namespace MediaServerForm {

using Problem = ServerForm::Problem;

struct Result {
    Problem problem = Problem::None;
    // With no problem: name, networkAddress, path "", userName, password and protocol (the
    // kind). auth, userID and token come from the sign-in.
    NetworkFolder record;
};

// Trims every field (the password too), checks them in the order address, user name,
// password, makes the address whole (ServerForm::withScheme; "myhttpbox:8096" gets its
// scheme too) and names the source after that address when the name is empty.
Result check(const QString &kind, const QString &name, const QString &scheme, const QString &address,
             const QString &userName, const QString &password);

// The name a new source of the kind starts with: "MyEmby" or "MyJellyfin".
QString defaultName(const QString &kind);

} // namespace MediaServerForm
