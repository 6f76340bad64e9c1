#pragma once

#include "core/MediaServerDialect.h"
#include "models/NetworkFolder.h"

#include <QFrame>

#include <functional>

class QLabel;
class QuickConnectFlow;
class TextButton;

// Signing in to a Jellyfin server by Quick Connect, as a dialog over the sign-in form
// (QuickConnectFlow): the six-digit code in large digits with the words to approve it in
// another signed-in app; once approved, the record (as a password sign-in makes it) goes to
// done. A code the server no longer knows (expired) offers a new one; any other failure says
// why with Retry. Closing the dialog (Back) ends everything: no request goes after it.
class QuickConnectDialog final : public QFrame {
    Q_OBJECT
public:
    static constexpr int pollMs = 3000;

    QuickConnectDialog(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                       std::function<void(const NetworkFolder &)> done, QWidget *parent = nullptr);

    // Shows the dialog over the top page and starts.
    static QuickConnectDialog *show(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                    std::function<void(const NetworkFolder &)> done);

    QString code() const;
    QString statusText() const;
    TextButton *actionButton() const { return m_action; }

private:
    // What the dialog's one button does: close, ask for a new code, or ask again.
    enum class Action { Cancel, NewCode, Retry };
    void setAction(Action action);
    void close();

    QuickConnectFlow *m_flow;
    std::function<void(const NetworkFolder &)> m_done;
    QLabel *m_code;
    QLabel *m_words;
    QLabel *m_status;
    TextButton *m_action;
    Action m_actionKind = Action::Cancel;
};
