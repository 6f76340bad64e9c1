/*
 * Builds the shared server form into a page and gives the rows back for the page to keep. build
 * sets a plain vertical layout on the page, so the page must have none yet, then stacks the rows
 * in a ScrollColumn with gaps in design units, sizes the buttons in units and chains Return from
 * field to field. ServerFormPage stores the returned rows, and setHttps keeps the scheme button's
 * text in step with its flag.
 */
#include "controls/ServerFormRows.h"

#include "controls/Page.h"
#include "controls/ScrollColumn.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/TitleBar.h"
#include "tool/Units.h"

#include <QLineEdit>
#include <QVBoxLayout>

ServerFormRows ServerFormRows::build(Page *page, const Texts &texts, const QString &schemeText)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TitleBar({.title = texts.title, .showBack = true}, page));
    auto *scroll = new ScrollColumn(page);
    layout->addWidget(scroll, 1);
    auto *content = scroll->content();
    ServerFormRows rows;
    rows.name = new TextFieldRow(texts.name, texts.nameHint, content);
    rows.name->setObjectName(QStringLiteral("nameRow"));
    rows.url = new TextFieldRow(texts.url, texts.urlHint, content);
    rows.url->setObjectName(QStringLiteral("urlRow"));
    // Made without a parent: insertBeforeField places it in the address row, before the field.
    rows.scheme = new TextButton(schemeText);
    rows.scheme->setObjectName(QStringLiteral("schemeButton"));
    rows.url->insertBeforeField(rows.scheme);
    rows.user = new TextFieldRow(texts.userName, texts.userNameHint, content);
    rows.user->setObjectName(QStringLiteral("userRow"));
    rows.password = new TextFieldRow(texts.password, texts.passwordHint, content);
    rows.password->setObjectName(QStringLiteral("passwordRow"));
    rows.password->field()->setEchoMode(QLineEdit::Password);
    rows.save = new TextButton(texts.save, content);
    rows.save->setObjectName(QStringLiteral("saveButton"));
    scroll->addGap(20);
    // Each row is followed by a 5 unit gap; with the gap below, Save sits 10 units under the
    // password row, and the first row 20 under the title bar.
    for (TextFieldRow *row : {rows.name, rows.url, rows.user, rows.password}) {
        scroll->column()->addWidget(row);
        scroll->addGap(5);
    }
    scroll->addGap(5);
    scroll->column()->addWidget(rows.save);
    scroll->column()->addStretch();
    scroll->setSideMargins(60);
    // The lambda holds its own copy of the pointers, so it does not depend on where the returned
    // struct is stored.
    units().apply(page, [rows] {
        const auto &u = units();
        rows.save->setFixedHeight(u.h(20));
        rows.save->setTextPixelSize(u.sp(12));
        rows.scheme->setTextPixelSize(u.sp(10));
        rows.scheme->setFixedSize(u.w(40), u.h(16));
    });
    // Return moves name, address, user name, password, then to Save; from the password it only
    // focuses Save and does not press it.
    QObject::connect(rows.name->field(), &QLineEdit::returnPressed, page, [rows] { rows.url->field()->setFocus(); });
    QObject::connect(rows.url->field(), &QLineEdit::returnPressed, page, [rows] { rows.user->field()->setFocus(); });
    QObject::connect(rows.user->field(), &QLineEdit::returnPressed, page, [rows] { rows.password->field()->setFocus(); });
    QObject::connect(rows.password->field(), &QLineEdit::returnPressed, page, [rows] { rows.save->setFocus(); });
    return rows;
}

// The address field leads, not the name, which is the first row.
QWidget *ServerFormPage::initialFocus()
{
    return m_rows.url->field();
}

// The flag is set before scheme() is read, since scheme() derives the text from it.
void ServerFormPage::setHttps(bool https)
{
    m_https = https;
    m_rows.scheme->setText(scheme());
}
