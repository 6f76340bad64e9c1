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
    : QWidget(parent)
    , m_message(message)
{
    setObjectName(QStringLiteral("dialogBox"));
    auto *column = new QVBoxLayout(this);
    QLabel *text = nullptr;
    if (!message.isEmpty()) {
        text = new QLabel(message, this);
        text->setObjectName(QStringLiteral("dialogMessage"));
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.87); background: transparent;"));
        column->addWidget(text);
    }
    for (const auto &b : buttons) {
        auto *button = new TextButton(b.text, this);
        button->setFill(b.fill.isValid() ? b.fill : Theme::grey);
        const auto action = b.action;
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            // The box closes first, then the action runs on the screen below.
            QPointer<DialogBox> self(this);
            if (auto *overlay = qobject_cast<Overlay *>(parentWidget()))
                overlay->close();
            if (action)
                action();
        });
        column->addWidget(button);
        m_buttons << button;
    }
    units().apply(this, [this, column, text, widthW] {
        const auto &u = units();
        setFixedWidth(u.w(widthW));
        column->setContentsMargins(u.w(8), u.h(8), u.w(8), u.h(8));
        column->setSpacing(u.h(5));
        if (text)
            text->setFont(Theme::textFont(u.sp(10)));
        for (auto *button : std::as_const(m_buttons)) {
            button->setTextPixelSize(u.sp(10));
            button->setFixedHeight(u.h(20));
        }
        adjustSize();
    });
}

DialogBox *DialogBox::show(qreal widthW, const QString &message, const QList<Button> &buttons, int focusIndex)
{
    auto *box = new DialogBox(widthW, message, buttons);
    Navigator::instance().showOverlay(box, {.dismissible = true, .centred = true, .barrier = QColor(0, 0, 0, 138)});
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
