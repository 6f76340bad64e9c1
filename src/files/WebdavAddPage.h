#pragma once

#include "controls/Page.h"
#include "models/NetworkFolder.h"

class TextButton;
class TextFieldRow;

// The form of a new WebDAV server: name, scheme and address, user name and password. Save
// normalises the address, tests the connection and closes with the new record.
class WebdavAddPage final : public Page {
    Q_OBJECT
public:
    using ScreenResult = NetworkFolder;

    explicit WebdavAddPage(QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    TextFieldRow *nameRow() const { return m_name; }
    TextFieldRow *urlRow() const { return m_url; }
    TextFieldRow *userRow() const { return m_user; }
    TextFieldRow *passwordRow() const { return m_password; }
    TextButton *schemeButton() const { return m_scheme; }
    TextButton *saveButton() const { return m_save; }
    QString scheme() const { return m_https ? QStringLiteral("https://") : QStringLiteral("http://"); }

private:
    void save();

    TextFieldRow *m_name;
    TextFieldRow *m_url;
    TextFieldRow *m_user;
    TextFieldRow *m_password;
    TextButton *m_scheme;
    TextButton *m_save;
    bool m_https = false;
};
