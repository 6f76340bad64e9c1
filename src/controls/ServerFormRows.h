#pragma once

#include "controls/Page.h"

#include <QString>

class TextButton;
class TextFieldRow;

// The rows of a server form, built into a page under its title bar (with a back arrow): name,
// scheme button and address, user name, password (masked) and the Save button, in a scrolling
// column. Return in a field moves on to the next row, from the password to Save. The page
// keeps the rows; the texts are the page's own (translated in its context).
struct ServerFormRows {
    struct Texts {
        QString title;
        QString name, nameHint;
        QString url, urlHint;
        QString userName, userNameHint;
        QString password, passwordHint;
        QString save;
    };

    TextFieldRow *name = nullptr;
    TextFieldRow *url = nullptr;
    TextFieldRow *user = nullptr;
    TextFieldRow *password = nullptr;
    TextButton *scheme = nullptr;
    TextButton *save = nullptr;

    // Lays the rows out in page, whose layout must not be set yet; the scheme button shows
    // schemeText.
    static ServerFormRows build(Page *page, const Texts &texts, const QString &schemeText);
};

// A page that is a server form: it keeps the rows, hands them out, and knows the scheme its
// scheme button shows ("http://" until set otherwise).
class ServerFormPage : public Page {
public:
    TextFieldRow *nameRow() const { return m_rows.name; }
    TextFieldRow *urlRow() const { return m_rows.url; }
    TextFieldRow *userRow() const { return m_rows.user; }
    TextFieldRow *passwordRow() const { return m_rows.password; }
    TextButton *schemeButton() const { return m_rows.scheme; }
    TextButton *saveButton() const { return m_rows.save; }
    QString scheme() const { return m_https ? QStringLiteral("https://") : QStringLiteral("http://"); }
    QWidget *initialFocus() override;

protected:
    explicit ServerFormPage(QWidget *parent = nullptr) : Page(parent) {}
    // Lays the rows out (once, from the constructor).
    void buildRows(const ServerFormRows::Texts &texts) { m_rows = ServerFormRows::build(this, texts, scheme()); }
    bool https() const { return m_https; }
    // Shows the scheme on its button.
    void setHttps(bool https);

private:
    ServerFormRows m_rows;
    bool m_https = false;
};
