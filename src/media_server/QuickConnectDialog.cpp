/*
 * Runs Quick Connect sign-in as an overlay dialog through three steps. initiate asks the server
 * for a code and a secret, poll asks with that secret whether the request was approved, and
 * exchange trades the approved secret for the signed-in record handed to done. The poll timer is
 * single-shot and restarted only after an answer that is not yet approved, so the next poll is
 * scheduled only once the previous answer has arrived. One button changes role among Cancel, New
 * code and Retry as fail decides from whether a secret is still held. Every callback returns at
 * once on a Cancelled outcome.
 */
#include "media_server/QuickConnectDialog.h"

#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

QuickConnectDialog::QuickConnectDialog(NetworkFolder form, MediaServerDialects::ClientInfo client,
                                       std::function<void(const NetworkFolder &)> done, int intervalMs,
                                       QWidget *parent)
    : QFrame(parent)
    , m_form(std::move(form))
    , m_client(std::move(client))
    , m_done(std::move(done))
    , m_poll(new QTimer(this))
{
    setObjectName(QStringLiteral("quickConnectDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#quickConnectDialog { background: #202833; border-radius: 8px; }"
                                 "QLabel { color: white; background: transparent; }"));
    auto *title = new QLabel(tr("Quick Connect"), this);
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("quickConnectCode"));
    m_code->setAlignment(Qt::AlignCenter);
    m_words = new QLabel(tr("On a phone or computer already signed in to this server, open Quick Connect and "
                            "enter this code."),
                         this);
    m_words->setWordWrap(true);
    m_words->setAlignment(Qt::AlignCenter);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("quickConnectStatus"));
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignCenter);
    m_action = new TextButton(tr("Cancel"), this);
    m_action->setObjectName(QStringLiteral("quickConnectAction"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(m_code);
    column->addWidget(m_words);
    column->addWidget(m_status);
    column->addWidget(m_action, 0, Qt::AlignHCenter);
    units().apply(this, [this, title, column] {
        const auto &u = units();
        setFixedWidth(u.w(300));
        title->setFont(Theme::textFont(u.sp(13), true));
        m_code->setFont(Theme::textFont(u.sp(40), true));
        m_words->setFont(Theme::textFont(u.sp(10)));
        m_status->setFont(Theme::textFont(u.sp(9)));
        m_action->setTextPixelSize(u.sp(11));
        m_action->setFixedSize(u.w(90), u.h(22));
        column->setContentsMargins(u.w(16), u.h(12), u.w(16), u.h(12));
        column->setSpacing(u.h(6));
    });
    m_poll->setInterval(intervalMs);
    m_poll->setSingleShot(true);
    connect(m_poll, &QTimer::timeout, this, &QuickConnectDialog::poll);
    connect(m_action, &QAbstractButton::clicked, this, [this] {
        switch (m_actionKind) {
        case Action::Cancel:
            // Cancel closes the top overlay only when this dialog is its content, so another
            // overlay lying on top is never closed by mistake.
            if (Overlay *o = Navigator::instance().topOverlay(); o && o->content() == this)
                o->close();
            return;
        case Action::NewCode:
            initiate();
            return;
        case Action::Retry:
            // Retry keeps the held secret: the button goes back to Cancel and the status is
            // cleared, then it polls at once without waiting for the timer.
            setAction(Action::Cancel);
            m_status->clear();
            poll();
            return;
        }
    });
}

void QuickConnectDialog::setAction(Action action)
{
    m_actionKind = action;
    m_action->setText(action == Action::Cancel ? tr("Cancel") : action == Action::NewCode ? tr("New code") : tr("Retry"));
}

QuickConnectDialog *QuickConnectDialog::show(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                             std::function<void(const NetworkFolder &)> done, int intervalMs)
{
    auto *dialog = new QuickConnectDialog(form, client, std::move(done), intervalMs);
    Navigator::instance().showOverlay(dialog, {.dismissible = true, .centred = true, .barrier = QColor(0, 0, 0, 138)});
    dialog->m_action->setFocus(Qt::OtherFocusReason);
    // The button is focused before the first request, so Cancel can be chosen while the code is
    // awaited.
    dialog->initiate();
    return dialog;
}

QString QuickConnectDialog::code() const
{
    return m_code->text();
}

QString QuickConnectDialog::statusText() const
{
    return m_status->text();
}

void QuickConnectDialog::initiate()
{
    // With the secret cleared first, any failure of this request counts as having no request, and
    // fail offers a new code.
    m_secret.clear();
    m_status->setText(tr("Asking the server for a code…"));
    setAction(Action::Cancel);
    MediaServerApi::quickConnectInitiate(m_form, m_client, this,
                                         [this](const MediaServerApi::Outcome &outcome,
                                                const MediaServerApi::QuickConnect &started) {
        if (outcome.failure == MediaServerApi::Failure::Cancelled)
            return;
        // A failed start is passed as expired: there is no secret to retry with.
        if (!outcome.ok())
            return fail(outcome.reason, true);
        m_secret = started.secret;
        m_code->setText(started.code);
        m_status->clear();
        // The first poll comes one interval after the code is shown.
        m_poll->start();
    });
}

void QuickConnectDialog::poll()
{
    MediaServerApi::quickConnectPoll(m_form, m_client, m_secret, this,
                                     [this](const MediaServerApi::Outcome &outcome,
                                            const MediaServerApi::QuickConnect &state) {
        if (outcome.failure == MediaServerApi::Failure::Cancelled)
            return;
        // An expired answer drops the secret, so fail offers a new code instead of Retry.
        if (MediaServerApi::isExpired(outcome)) {
            m_secret.clear();
            return fail(tr("The code has expired"), true);
        }
        if (!outcome.ok())
            return fail(outcome.reason, false);
        if (state.authenticated)
            exchange(m_secret);
        else
            m_poll->start();
    });
}

void QuickConnectDialog::exchange(const QString &secret)
{
    m_status->setText(tr("Approved, signing in…"));
    MediaServerApi::quickConnectSignIn(m_form, m_client, secret, this,
                                       [this](const MediaServerApi::Outcome &outcome, const NetworkFolder &record) {
        if (outcome.failure == MediaServerApi::Failure::Cancelled)
            return;
        if (MediaServerApi::isExpired(outcome)) {
            m_secret.clear();
            return fail(tr("The code has expired"), true);
        }
        if (!outcome.ok())
            return fail(outcome.reason, false);
        // done is copied before the overlay closes, so the call below does not rely on this
        // dialog's m_done once it is closed.
        const auto done = m_done;
        if (Overlay *o = Navigator::instance().topOverlay(); o && o->content() == this)
            o->close();
        done(record);
    });
}

void QuickConnectDialog::fail(const QString &reason, bool expired)
{
    // expired (or never started): a new request is needed; else the same one is asked again.
    if (expired || m_secret.isEmpty()) {
        m_secret.clear();
        // The dashes replace a code that can no longer be approved.
        m_code->setText(QStringLiteral("------"));
    }
    m_status->setText(reason);
    // E.g. a network error while polling leaves the secret set and gives Retry; an expiry or a
    // failed start leaves it empty and gives New code.
    setAction(m_secret.isEmpty() ? Action::NewCode : Action::Retry);
    m_action->setFocus(Qt::OtherFocusReason);
}
