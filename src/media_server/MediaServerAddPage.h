#pragma once

#include "controls/ServerFormRows.h"
#include "models/NetworkFolder.h"


// The sign-in form of an Emby or Jellyfin server: name, scheme and address, user name and
// password. Save checks the fields, signs in and closes with the new source (NetworkFolder
// with auth, userID and token); it stores nothing itself. A failed sign-in says why in a toast
// and keeps the form as it was.
class MediaServerAddPage final : public ServerFormPage {
    Q_OBJECT
public:
    using ScreenResult = NetworkFolder;

    // kind: "Emby" or "Jellyfin".
    explicit MediaServerAddPage(const QString &kind, QWidget *parent = nullptr);
    // Signing in again to a source whose session ended: its kind, with its name, address
    // (scheme included) and user name filled in; the password is typed again.
    explicit MediaServerAddPage(const NetworkFolder &source, QWidget *parent = nullptr);

    QWidget *initialFocus() override;

    QString kind() const { return m_kind; }

private:
    void _build();
    void _chooseScheme();
    void _save();

    QString m_kind;
    bool m_again = false;
};
