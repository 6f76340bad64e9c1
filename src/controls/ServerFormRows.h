#pragma once

#include <QString>

class Page;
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
