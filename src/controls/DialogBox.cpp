/*
 * Builds a white box of a fixed width whose vertical layout holds an optional word-wrapped
 * message, an optional body widget and one TextButton per Button entry. setContent tears that
 * content down and rebuilds it, and a derived dialog can call it again as its state moves on.
 * applyUnits then reapplies the width, margins, spacing, fonts and button sizes from the Look. The
 * static show helpers create a box, hand it to the navigator as a centred overlay over a dark
 * barrier, and give the focus to one button.
 */
#include "controls/DialogBox.h"

#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

DialogBox::DialogBox(qreal widthW, const QString &message, const QList<Button> &buttons, QWidget *parent)
    : DialogBox(widthW, Look{}, message, buttons, parent)
{
}

DialogBox::DialogBox(qreal widthW, const Look &look, const QString &message, const QList<Button> &buttons,
                     QWidget *parent)
    : QWidget(parent)
    , m_widthW(widthW)
    , m_look(look)
{
    setObjectName(QStringLiteral("dialogBox"));
    // The layout is created bare; setContent and applyUnits fetch it back through layout() with a
    // static_cast, so it must stay a QVBoxLayout.
    new QVBoxLayout(this);
    setContent(message, nullptr, buttons);
    units().apply(this, [this] { applyUnits(); });
}

void DialogBox::setContent(const QString &message, QWidget *body, const QList<Button> &buttons)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // The old widgets are hidden at once but deleted later, so setContent may run from inside the
    // clicked handler of a button it is removing.
    for (QWidget *old : {m_messageLabel, m_body}) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    for (auto *button : std::as_const(m_buttons)) {
        button->hide();
        button->deleteLater();
    }
    // Deleting the taken layout items frees only their wrappers; the widgets themselves go through
    // the deleteLater calls above.
    while (column->count() > 0)
        delete column->takeAt(0);
    m_buttons.clear();
    m_messageLabel = nullptr;
    m_message = message;
    // An empty message adds no label, so m_messageLabel stays null and applyUnits skips setting
    // its font.
    if (!message.isEmpty()) {
        auto *text = new QLabel(message, this);
        text->setObjectName(QStringLiteral("dialogMessage"));
        text->setWordWrap(true);
        if (m_look.messageCentred)
            text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Theme::rgba(m_look.messageColor)));
        column->addWidget(text);
        m_messageLabel = text;
    }
    m_body = body;
    if (body) {
        body->setParent(this);
        column->addWidget(body);
    }
    for (const auto &b : buttons) {
        auto *button = new TextButton(b.text, this);
        // A Button whose fill is left as a default, invalid QColor is painted Theme::grey.
        button->setFill(b.fill.isValid() ? b.fill : Theme::grey);
        const auto action = b.action;
        const bool closes = b.closes;
        // action and closes are copied into the lambda, so the buttons list passed in need not
        // outlive this call.
        connect(button, &QAbstractButton::clicked, this, [this, action, closes] {
            // The box closes first, then the action runs on the screen below.
            QPointer<DialogBox> self(this);
            // The box closes only when its parent is an Overlay and closes is true. A box with
            // another parent, or a Button with closes false, just runs the action.
            if (auto *overlay = qobject_cast<Overlay *>(parentWidget()); overlay && closes)
                overlay->close();
            if (action)
                action();
        });
        // With a fixed button width the buttons are centred; with the default 0 they stretch
        // across the column.
        column->addWidget(button, 0, m_look.buttonWidthW > 0 ? Qt::AlignHCenter : Qt::Alignment());
        m_buttons << button;
    }
    if (m_body)
        body->show();
    applyUnits();
}

void DialogBox::applyUnits()
{
    const auto &u = units();
    auto *column = static_cast<QVBoxLayout *>(layout());
    // The width, the 8-unit margins and the 20-unit button height are converted from design units
    // on every call.
    setFixedWidth(u.w(m_widthW));
    column->setContentsMargins(u.w(8), u.h(8), u.w(8), u.h(8));
    column->setSpacing(u.h(m_look.gapH));
    if (m_messageLabel)
        m_messageLabel->setFont(Theme::textFont(u.sp(m_look.messageSp)));
    for (auto *button : std::as_const(m_buttons)) {
        button->setTextPixelSize(u.sp(m_look.buttonSp));
        button->setFixedHeight(u.h(20));
        if (m_look.buttonWidthW > 0)
            button->setFixedWidth(u.w(m_look.buttonWidthW));
    }
    adjustSize();
}

DialogBox *DialogBox::show(qreal widthW, const QString &message, const QList<Button> &buttons, int focusIndex)
{
    return show(widthW, Look{}, message, buttons, focusIndex);
}

DialogBox *DialogBox::show(qreal widthW, const Look &look, const QString &message, const QList<Button> &buttons,
                           int focusIndex, bool dismissible)
{
    auto *box = new DialogBox(widthW, look, message, buttons);
    // The barrier is black at an alpha of 138 out of 255.
    Navigator::instance().showOverlay(box, {.dismissible = dismissible, .centred = true, .barrier = QColor(0, 0, 0, 138)});
    // A focusIndex out of range, e.g. -1, or 2 with two buttons, gives the focus to no button.
    if (focusIndex >= 0 && focusIndex < box->m_buttons.size())
        box->m_buttons.at(focusIndex)->setFocus(Qt::OtherFocusReason);
    return box;
}

void DialogBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(rect(), 4, 4);
}
