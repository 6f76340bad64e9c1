/*
 * Builds the Emby or Jellyfin sign-in form on ServerFormPage's rows and signs in on Save. Both
 * constructors share _build; the second fills the rows from a stored source, moving its scheme
 * into the scheme button, and focuses the password. For a Jellyfin kind only, _build adds a hidden
 * Quick Connect button and a single-shot timer restarted by each address edit; when it fires,
 * _checkQuickConnect asks the features cache, then the server, and shows the button only if the
 * answer is for the address still typed. Save and Quick Connect both close the page through the
 * navigator with the resulting NetworkFolder.
 */
#include "media_server/MediaServerAddPage.h"

#include "controls/LoadingToken.h"
#include "controls/Navigator.h"
#include "controls/ServerFormRows.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/Toast.h"
#include "core/MediaServerApi.h"
#include "core/MediaServerForm.h"
#include "core/ServerFeaturesCache.h"
#include "core/ServerForm.h"
#include "media_server/QuickConnectDialog.h"
#include "player/ChoiceMenu.h"
#include "tool/DeviceId.h"
#include "tool/Global.h"
#include "tool/PackageInfo.h"
#include "tool/Units.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

MediaServerAddPage::MediaServerAddPage(const QString &kind, QWidget *parent)
    : ServerFormPage(parent)
    , m_kind(kind)
{
    _build();
    // A new form starts with the kind's default name.
    nameRow()->setText(MediaServerForm::defaultName(m_kind));
}

MediaServerAddPage::MediaServerAddPage(const NetworkFolder &source, QWidget *parent)
    : ServerFormPage(parent)
    , m_kind(source.protocol.value_or(NetworkFolder::emby))
    , m_again(true)
{
    _build();
    nameRow()->setText(source.name.value_or(QString()));
    QString address = source.networkAddress.value_or(QString());
    const bool https = address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
    if (https || address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        address = address.mid(address.indexOf(QStringLiteral("://")) + 3);
    setHttps(https);
    urlRow()->setText(address);
    userRow()->setText(source.userName.value_or(QString()));
}

QWidget *MediaServerAddPage::initialFocus()
{
    // Signing in again, only the password is missing.
    if (m_again)
        return passwordRow()->field();
    return ServerFormPage::initialFocus();
}

void MediaServerAddPage::_build()
{
    setObjectName(QStringLiteral("MediaServerAddPage"));
    buildRows({.title = m_kind,
               .name = tr("Name"),
               .nameHint = tr("input", "hint of the name row"),
               .url = tr("Url"),
               .urlHint = tr("Example：192.168.1.2:8096 Or example.com"),
               .userName = tr("UserName"),
               .userNameHint = tr("input"),
               .password = tr("Password"),
               .passwordHint = tr("input"),
               .save = tr("Save")});
    connect(schemeButton(), &QAbstractButton::clicked, this, &MediaServerAddPage::_chooseScheme);
    connect(saveButton(), &QAbstractButton::clicked, this, &MediaServerAddPage::_save);
    // Only the Jellyfin dialect gets Quick Connect; for other kinds m_quickConnect and
    // m_addressSettle stay null, which _initAll and _chooseScheme test for.
    if (MediaServerDialects::ofProtocol(m_kind) != MediaServerDialect::Jellyfin)
        return;
    // Quick Connect, under Save, once the server says it has it.
    m_quickConnect = new TextButton(tr("Quick Connect"), saveButton()->parentWidget());
    m_quickConnect->setObjectName(QStringLiteral("quickConnectButton"));
    // When that layout is not a QVBoxLayout, the button is created and hidden but never placed.
    if (auto *column = qobject_cast<QVBoxLayout *>(saveButton()->parentWidget()->layout())) {
        const int at = column->indexOf(saveButton()) + 1;
        column->insertSpacing(at, 8);
        column->insertWidget(at + 1, m_quickConnect);
    }
    m_quickConnect->hide();
    connect(m_quickConnect, &QAbstractButton::clicked, this, &MediaServerAddPage::_quickConnect);
    units().apply(m_quickConnect, [this] {
        m_quickConnect->setFixedHeight(units().h(20));
        m_quickConnect->setTextPixelSize(units().sp(12));
    });
    m_addressSettle = new QTimer(this);
    m_addressSettle->setSingleShot(true);
    m_addressSettle->setInterval(addressSettleMs);
    connect(m_addressSettle, &QTimer::timeout, this, &MediaServerAddPage::_checkQuickConnect);
    // Each keystroke restarts the timer, so the check runs only once typing has paused for
    // addressSettleMs.
    connect(urlRow()->field(), &QLineEdit::textChanged, m_addressSettle, qOverload<>(&QTimer::start));
}

void MediaServerAddPage::_initAll()
{
    // The ended-session form comes with its address.
    if (m_addressSettle && !urlRow()->text().trimmed().isEmpty())
        _checkQuickConnect();
}

QString MediaServerAddPage::_address() const
{
    const QString typed = urlRow()->text().trimmed();
    // An empty field gives an empty address, which equals the initial m_checked, so nothing is
    // asked before an address is typed.
    return typed.isEmpty() ? QString() : ServerForm::withScheme(scheme(), typed);
}

void MediaServerAddPage::_checkQuickConnect()
{
    const QString address = _address();
    // The same address as the last check changes nothing, and the button keeps its state.
    if (address == m_checked)
        return;
    m_checked = address;
    // Another address: the offer waits for that server's word.
    if (m_quickConnect->hasFocus())
        saveButton()->setFocus(Qt::OtherFocusReason);
    m_quickConnect->hide();
    if (address.isEmpty())
        return;
    // Both callbacks compare their address with m_checked, so replies for an address since
    // replaced are dropped.
    ServerFeaturesCache::whenKnown(address, MediaServerDialect::Jellyfin, this, [this, address](const ServerFeatures &features) {
        // Servers before Quick Connect's sign-in form are not asked about it at all.
        if (address != m_checked || !features.quickConnect)
            return;
        NetworkFolder form;
        form.networkAddress = address;
        form.protocol = m_kind;
        // Only the enabled flag is used; the outcome is not looked at.
        MediaServerApi::quickConnectEnabled(form, this, [this, address](const MediaServerApi::Outcome &, bool enabled) {
            if (address == m_checked)
                m_quickConnect->setVisible(enabled);
        });
    });
}

void MediaServerAddPage::_quickConnect()
{
    const QString address = _address();
    if (address.isEmpty())
        return;
    NetworkFolder form;
    form.name = nameRow()->text().trimmed();
    if (form.name->isEmpty())
        form.name = address;
    form.networkAddress = address;
    form.path = QString();
    form.userName = QString();
    form.password = QString();
    form.protocol = m_kind;
    const MediaServerDialects::ClientInfo client{getDeviceID(*Global::instance().pref), getPackageVersion()};
    // The QPointer lets the callback see whether the page still exists when the dialog ends.
    const QPointer<MediaServerAddPage> self(this);
    QuickConnectDialog::show(form, client, [self](const NetworkFolder &record) {
        if (self)
            Navigator::instance().finish(self.data(), record);
    });
}

void MediaServerAddPage::_chooseScheme()
{
    QPointer<MediaServerAddPage> self(this);
    // The menu opens on the current scheme: index 1 for https, 0 for http.
    ChoiceMenu::show({QStringLiteral("http"), QStringLiteral("https")}, https() ? 1 : 0, [self](int index) {
        if (!self)
            return;
        self->setHttps(index == 1);
        self->schemeButton()->setFocus();
        // A new scheme changes the address, so the Quick Connect check is scheduled again, only
        // where the Jellyfin timer exists.
        if (self->m_addressSettle)
            self->m_addressSettle->start();
    });
}

void MediaServerAddPage::_save()
{
    const auto checked = MediaServerForm::check(m_kind, nameRow()->text(), scheme(), urlRow()->text(), userRow()->text(),
                                                passwordRow()->text());
    // Only one problem is reported per Save; the form's fields are left as typed.
    switch (checked.problem) {
    case MediaServerForm::Problem::UrlEmpty:
        Toast::show(tr("Url Can Not Be Null"));
        return;
    case MediaServerForm::Problem::UserNameEmpty:
        Toast::show(tr("UserName Can Not Be Null"));
        return;
    case MediaServerForm::Problem::PasswordEmpty:
        Toast::show(tr("Password Can Not Be Null"));
        return;
    case MediaServerForm::Problem::None:
        break;
    }
    const MediaServerDialects::ClientInfo client{getDeviceID(*Global::instance().pref), getPackageVersion()};
    // The callback holds the token, so it lives as long as the sign-in request.
    auto loading = std::make_shared<LoadingToken>();
    loading->own(MediaServerApi::signIn(checked.record, client, this,
                                        [this, loading](const MediaServerApi::Outcome &outcome, const NetworkFolder &record) {
        // A cancelled sign-in shows nothing and leaves the page open.
        if (outcome.failure == MediaServerApi::Failure::Cancelled)
            return;
        if (!outcome.ok()) {
            Toast::show(outcome.reason);
            return;
        }
        // The page closes with the record returned by the sign-in, not with the checked form.
        Navigator::instance().finish(this, record);
    }));
}
