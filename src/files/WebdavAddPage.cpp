/*
 * Builds the WebDAV server form on ServerFormPage and handles Save. WebdavServerForm::check
 * validates the fields and produces the record. A ping with the short ping timeout then tests the
 * server at the record's path, and only a successful ping closes the page with the record. Every
 * failure is reported by a toast and leaves the form open.
 */
#include "files/WebdavAddPage.h"

#include "controls/LoadingToken.h"
#include "controls/Navigator.h"
#include "controls/ServerFormRows.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/Toast.h"
#include "core/WebdavClient.h"
#include "core/WebdavServerForm.h"

#include <QLineEdit>

#include <memory>

WebdavAddPage::WebdavAddPage(QWidget *parent)
    : ServerFormPage(parent)
{
    setObjectName(QStringLiteral("WebdavAddPage"));
    buildRows({.title = tr("Webdav-Server"),
               .name = tr("Name"),
               .nameHint = tr("Nullable"),
               .url = tr("Url"),
               .urlHint = tr("Example：192.168.1.2:5005 Or example.com/dav"),
               .userName = tr("UserName"),
               .userNameHint = tr("input"),
               .password = tr("Password"),
               .passwordHint = tr("input"),
               .save = tr("Save")});
    // The name field starts filled with the form's default name.
    nameRow()->setText(WebdavServerForm::defaultName);
    connect(schemeButton(), &QAbstractButton::clicked, this, [this] {
        // Each click flips the scheme between http and https.
        setHttps(!https());
    });
    connect(saveButton(), &QAbstractButton::clicked, this, &WebdavAddPage::save);
}

void WebdavAddPage::save()
{
    const auto checked = WebdavServerForm::check(nameRow()->text(), scheme(), urlRow()->text(), userRow()->text(),
                                                 passwordRow()->text());
    // check reports a single problem, so only one toast is shown per Save.
    switch (checked.problem) {
    case WebdavServerForm::Problem::UrlEmpty:
        Toast::show(tr("Url Can Not Be Null"));
        return;
    case WebdavServerForm::Problem::UserNameEmpty:
        Toast::show(tr("UserName Can Not Be Null"));
        return;
    case WebdavServerForm::Problem::PasswordEmpty:
        Toast::show(tr("Password Can Not Be Null"));
        return;
    case WebdavServerForm::Problem::None:
        break;
    }
    const NetworkFolder record = checked.record;
    WebdavClient client = WebdavClient::forSource(record);
    // The short ping timeout lets an unreachable server fail fast.
    client.setTimeouts(WebdavClient::pingTimeoutMs);
    auto loading = std::make_shared<LoadingToken>();
    // The record's path, or an empty string if it has none, is what the ping tests.
    client.ping(
        record.path.value_or(QString()), this,
        [this, loading, record](WebdavClient::Outcome outcome) {
            // A cancelled ping shows nothing and keeps the form as it is.
            if (outcome == WebdavClient::Outcome::Cancelled)
                return;
            if (outcome != WebdavClient::Outcome::Ok) {
                Toast::show(tr("Connect Failed"));
                return;
            }
            // The record checked before the ping is the result; nothing typed after pressing Save
            // is used.
            Navigator::instance().finish(this, record);
        },
        [loading](HttpCall call) { loading->own(call); });
}
