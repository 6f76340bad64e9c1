#include "media_server/MediaServerAddPage.h"

#include "controls/LoadingToken.h"
#include "controls/Navigator.h"
#include "controls/ServerFormRows.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/Toast.h"
#include "core/MediaServerApi.h"
#include "core/MediaServerForm.h"
#include "player/ChoiceMenu.h"
#include "tool/DeviceId.h"
#include "tool/Global.h"
#include "tool/PackageInfo.h"

#include <QLineEdit>
#include <QPointer>

#include <memory>

MediaServerAddPage::MediaServerAddPage(const QString &kind, QWidget *parent)
    : ServerFormPage(parent)
    , m_kind(kind)
{
    _build();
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
}

void MediaServerAddPage::_chooseScheme()
{
    QPointer<MediaServerAddPage> self(this);
    ChoiceMenu::show({QStringLiteral("http"), QStringLiteral("https")}, https() ? 1 : 0, [self](int index) {
        if (!self)
            return;
        self->setHttps(index == 1);
        self->schemeButton()->setFocus();
    });
}

void MediaServerAddPage::_save()
{
    const auto checked = MediaServerForm::check(m_kind, nameRow()->text(), scheme(), urlRow()->text(), userRow()->text(),
                                                passwordRow()->text());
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
    auto loading = std::make_shared<LoadingToken>();
    loading->own(MediaServerApi::signIn(checked.record, client, this,
                                        [this, loading](const MediaServerApi::Outcome &outcome, const NetworkFolder &record) {
        if (outcome.failure == MediaServerApi::Failure::Cancelled)
            return;
        if (!outcome.ok()) {
            Toast::show(outcome.reason);
            return;
        }
        Navigator::instance().finish(this, record);
    }));
}
