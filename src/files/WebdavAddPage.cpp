#include "files/WebdavAddPage.h"

#include "controls/LoadingToken.h"
#include "controls/Navigator.h"
#include "controls/ScrollColumn.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "core/WebdavClient.h"
#include "core/WebdavServerForm.h"
#include "tool/Units.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

WebdavAddPage::WebdavAddPage(QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("WebdavAddPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TitleBar({.title = tr("Webdav-Server"), .showBack = true}, this));
    auto *scroll = new ScrollColumn(this);
    layout->addWidget(scroll, 1);
    auto *content = scroll->content();
    m_name = new TextFieldRow(tr("Name"), tr("Nullable"), content);
    m_name->setObjectName(QStringLiteral("nameRow"));
    m_name->setText(WebdavServerForm::defaultName);
    m_url = new TextFieldRow(tr("Url"), tr("Example：192.168.1.2:5005 Or example.com/dav"), content);
    m_url->setObjectName(QStringLiteral("urlRow"));
    // The scheme: Select switches between http and https.
    m_scheme = new TextButton(scheme());
    m_scheme->setObjectName(QStringLiteral("schemeButton"));
    m_url->insertBeforeField(m_scheme);
    m_user = new TextFieldRow(tr("UserName"), tr("input"), content);
    m_user->setObjectName(QStringLiteral("userRow"));
    m_password = new TextFieldRow(tr("Password"), tr("input"), content);
    m_password->setObjectName(QStringLiteral("passwordRow"));
    m_password->field()->setEchoMode(QLineEdit::Password);
    m_save = new TextButton(tr("Save"), content);
    m_save->setObjectName(QStringLiteral("saveButton"));
    scroll->addGap(20);
    for (TextFieldRow *row : {m_name, m_url, m_user, m_password}) {
        scroll->column()->addWidget(row);
        scroll->addGap(5);
    }
    scroll->addGap(5);
    scroll->column()->addWidget(m_save);
    scroll->column()->addStretch();
    scroll->setSideMargins(60);
    units().apply(this, [this] {
        const auto &u = units();
        m_save->setFixedHeight(u.h(20));
        m_save->setTextPixelSize(u.sp(12));
        m_scheme->setTextPixelSize(u.sp(10));
        m_scheme->setFixedSize(u.w(40), u.h(16));
    });
    connect(m_scheme, &QAbstractButton::clicked, this, [this] {
        m_https = !m_https;
        m_scheme->setText(scheme());
    });
    connect(m_save, &QAbstractButton::clicked, this, &WebdavAddPage::save);
    connect(m_name->field(), &QLineEdit::returnPressed, this, [this] { m_url->field()->setFocus(); });
    connect(m_url->field(), &QLineEdit::returnPressed, this, [this] { m_user->field()->setFocus(); });
    connect(m_user->field(), &QLineEdit::returnPressed, this, [this] { m_password->field()->setFocus(); });
    connect(m_password->field(), &QLineEdit::returnPressed, this, [this] { m_save->setFocus(); });
}

QWidget *WebdavAddPage::initialFocus()
{
    return m_url->field();
}

void WebdavAddPage::save()
{
    const auto checked = WebdavServerForm::check(m_name->text(), scheme(), m_url->text(), m_user->text(),
                                                 m_password->text());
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
    client.setTimeouts(WebdavClient::pingTimeoutMs);
    auto loading = std::make_shared<LoadingToken>();
    client.ping(
        record.path.value_or(QString()), this,
        [this, loading, record](WebdavClient::Outcome outcome) {
            if (outcome == WebdavClient::Outcome::Cancelled)
                return;
            if (outcome != WebdavClient::Outcome::Ok) {
                Toast::show(tr("Connect Failed"));
                return;
            }
            Navigator::instance().finish(this, record);
        },
        [loading](HttpCall call) { loading->own(call); });
}
