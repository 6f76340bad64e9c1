#pragma once

#include "controls/Page.h"
#include "models/NetworkFolder.h"

class TextButton;
class TextFieldRow;

// The sign-in form of an Emby or Jellyfin server: name, scheme and address, user name and
// password. Save checks the fields, signs in and closes with the new source (NetworkFolder
// with auth, userID and token); it stores nothing itself. A failed sign-in shows "error" and
// keeps the form as it was.
class MediaServerAddPage final : public Page {
    Q_OBJECT
public:
    using ScreenResult = NetworkFolder;

    // kind: "Emby" or "Jellyfin".
    explicit MediaServerAddPage(const QString &kind, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    QString kind() const { return m_kind; }
    TextFieldRow *nameRow() const { return m_name; }
    TextFieldRow *urlRow() const { return m_url; }
    TextFieldRow *userRow() const { return m_user; }
    TextFieldRow *passwordRow() const { return m_password; }
    TextButton *schemeButton() const { return m_scheme; }
    TextButton *saveButton() const { return m_save; }
    QString scheme() const { return m_https ? QStringLiteral("https://") : QStringLiteral("http://"); }

private:
    void _chooseScheme();
    void _save();

    QString m_kind;
    TextFieldRow *m_name;
    TextFieldRow *m_url;
    TextFieldRow *m_user;
    TextFieldRow *m_password;
    TextButton *m_scheme;
    TextButton *m_save;
    bool m_https = false;
};
