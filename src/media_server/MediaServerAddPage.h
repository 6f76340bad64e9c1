#pragma once

#include "controls/ServerFormRows.h"
#include "models/NetworkFolder.h"


// The sign-in form of an Emby or Jellyfin server: name, scheme and address, user name and
// password. Save checks the fields, signs in and closes with the new source (NetworkFolder
// with auth, userID and token); it stores nothing itself. A failed sign-in shows "error" and
// keeps the form as it was.
class MediaServerAddPage final : public ServerFormPage {
    Q_OBJECT
public:
    using ScreenResult = NetworkFolder;

    // kind: "Emby" or "Jellyfin".
    explicit MediaServerAddPage(const QString &kind, QWidget *parent = nullptr);

    QString kind() const { return m_kind; }

private:
    void _chooseScheme();
    void _save();

    QString m_kind;
};
