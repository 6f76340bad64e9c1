#pragma once

#include <QWidget>

#include <functional>

class TextButton;

// A white dialog box of a fixed width with an optional message, an optional body and buttons
// one above the other. Shown through the navigator as a dismissible overlay; a click outside
// closes it. A derived dialog may change its content (setContent) as its state moves on.
class DialogBox : public QWidget {
    Q_OBJECT
public:
    struct Button {
        QString text;
        QColor fill;
        std::function<void()> action;   // run after the box has closed
        bool closes = true;             // false: the box stays; the action runs at once
    };
    // Sizes in design units.
    struct Look {
        QColor messageColor{0, 0, 0, 222};
        qreal messageSp = 10;
        qreal buttonSp = 10;
        qreal gapH = 5;
        qreal buttonWidthW = 0;   // 0: as wide as the box allows
        bool messageCentred = false;
    };

    DialogBox(qreal widthW, const QString &message, const QList<Button> &buttons, QWidget *parent = nullptr);
    DialogBox(qreal widthW, const Look &look, const QString &message, const QList<Button> &buttons,
              QWidget *parent = nullptr);

    // Shows the box above the current screen; the button at focusIndex takes the focus.
    static DialogBox *show(qreal widthW, const QString &message, const QList<Button> &buttons, int focusIndex = 0);
    static DialogBox *show(qreal widthW, const Look &look, const QString &message, const QList<Button> &buttons,
                           int focusIndex = 0);

    QList<TextButton *> buttons() const { return m_buttons; }
    QString message() const { return m_message; }

protected:
    // Replaces the message, body (owned by the box from now; may be null) and buttons.
    void setContent(const QString &message, QWidget *body, const QList<Button> &buttons);
    void paintEvent(QPaintEvent *event) override;

private:
    void applyUnits();

    qreal m_widthW;
    Look m_look;
    QString m_message;
    QWidget *m_messageLabel = nullptr;
    QWidget *m_body = nullptr;
    QList<TextButton *> m_buttons;
};
