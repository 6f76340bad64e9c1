#pragma once

#include "core/MediaServerApi.h"
#include "core/MediaServerDialect.h"
#include "models/NetworkFolder.h"

#include <QFrame>

#include <functional>

class QLabel;
class QTimer;
class TextButton;

// Signing in to a Jellyfin server by Quick Connect, as a dialog over the sign-in form: it asks
// the server for a request, shows its six-digit code in large digits with the words to approve
// it in another signed-in app, and asks every pollMs whether it was approved; once it was, it
// exchanges the request for a token and hands the record (as a password sign-in makes it) to
// done. A code the server no longer knows (expired) offers a new one; any other failure says
// why with Retry. Closing the dialog (Back) ends everything: no request goes after it.
class QuickConnectDialog final : public QFrame {
    Q_OBJECT
public:
    static constexpr int pollMs = 3000;

    QuickConnectDialog(NetworkFolder form, MediaServerDialects::ClientInfo client,
                       std::function<void(const NetworkFolder &)> done, int intervalMs = pollMs,
                       QWidget *parent = nullptr);

    // Shows the dialog over the top page and starts.
    static QuickConnectDialog *show(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                    std::function<void(const NetworkFolder &)> done, int intervalMs = pollMs);

    QString code() const;
    QString statusText() const;
    TextButton *actionButton() const { return m_action; }

private:
    // What the dialog's one button does: close, ask for a new code, or ask again.
    enum class Action { Cancel, NewCode, Retry };
    void setAction(Action action);
    void initiate();
    void poll();
    void exchange(const QString &secret);
    void fail(const QString &reason, bool expired);

    NetworkFolder m_form;
    MediaServerDialects::ClientInfo m_client;
    std::function<void(const NetworkFolder &)> m_done;
    QString m_secret;
    QLabel *m_code;
    QLabel *m_words;
    QLabel *m_status;
    TextButton *m_action;
    QTimer *m_poll;
    Action m_actionKind = Action::Cancel;
};
