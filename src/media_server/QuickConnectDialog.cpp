#include "media_server/QuickConnectDialog.h"

#include "controls/Navigator.h"
#include "core/QuickConnectFlow.h"
#include "controls/TextButton.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QLabel>
#include <QVBoxLayout>

QuickConnectDialog::QuickConnectDialog(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                       std::function<void(const NetworkFolder &)> done, QWidget *parent)
    : QFrame(parent)
    , m_flow(new QuickConnectFlow(form, client, pollMs, this))
    , m_done(std::move(done))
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
    connect(m_action, &QAbstractButton::clicked, this, [this] {
        switch (m_actionKind) {
        case Action::Cancel:
            close();
            return;
        case Action::NewCode:
            m_status->setText(tr("Asking the server for a code…"));
            setAction(Action::Cancel);
            m_flow->start();
            return;
        case Action::Retry:
            m_status->clear();
            setAction(Action::Cancel);
            m_flow->pollAgain();
            return;
        }
    });
    connect(m_flow, &QuickConnectFlow::codeReady, this, [this](const QString &code) {
        m_code->setText(code);
        m_status->clear();
    });
    connect(m_flow, &QuickConnectFlow::approved, this, [this] { m_status->setText(tr("Approved, signing in…")); });
    connect(m_flow, &QuickConnectFlow::failed, this, [this](const QString &reason, bool expired) {
        if (expired)
            m_code->setText(QStringLiteral("------"));
        m_status->setText(reason);
        setAction(expired ? Action::NewCode : Action::Retry);
        m_action->setFocus(Qt::OtherFocusReason);
    });
    connect(m_flow, &QuickConnectFlow::signedIn, this, [this](const NetworkFolder &record) {
        const auto done = m_done;
        close();
        done(record);
    });
}

QuickConnectDialog *QuickConnectDialog::show(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                             std::function<void(const NetworkFolder &)> done)
{
    auto *dialog = new QuickConnectDialog(form, client, std::move(done));
    Navigator::instance().showOverlay(dialog, {.dismissible = true, .centred = true, .barrier = QColor(0, 0, 0, 138)});
    dialog->m_action->setFocus(Qt::OtherFocusReason);
    dialog->m_status->setText(tr("Asking the server for a code…"));
    dialog->m_flow->start();
    return dialog;
}

void QuickConnectDialog::close()
{
    if (Overlay *o = Navigator::instance().topOverlay(); o && o->content() == this)
        o->close();
}

void QuickConnectDialog::setAction(Action action)
{
    m_actionKind = action;
    m_action->setText(action == Action::Cancel ? tr("Cancel") : action == Action::NewCode ? tr("New code") : tr("Retry"));
}

QString QuickConnectDialog::code() const
{
    return m_code->text();
}

QString QuickConnectDialog::statusText() const
{
    return m_status->text();
}
