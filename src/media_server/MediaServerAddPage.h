#pragma once

#include "controls/ServerFormRows.h"
#include "models/NetworkFolder.h"

class QTimer;
class TextButton;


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
    // "Quick Connect": shown for a Jellyfin server that offers it (by its version) and has it
    // switched on, asked again whenever the address changes.
    TextButton *quickConnectButton() const { return m_quickConnect; }
    // Debounce of the address before the server is asked whether it offers Quick Connect.
    static constexpr int addressSettleMs = 600;

protected:
    void _initAll() override;

private:
    void _build();
    // The address as the form would sign in to it ("" when none is typed).
    QString _address() const;
    void _checkQuickConnect();
    void _quickConnect();
    void _chooseScheme();
    void _save();

    QString m_kind;
    bool m_again = false;
    TextButton *m_quickConnect = nullptr;
    QTimer *m_addressSettle = nullptr;
    // The address Quick Connect was checked for.
    QString m_checked;
};
