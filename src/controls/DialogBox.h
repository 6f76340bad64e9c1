#pragma once

#include <QWidget>

#include <functional>

class TextButton;

// A white dialog box of a fixed width with an optional message, an optional body and buttons
// one above the other. Shown through the navigator as an overlay, by default a dismissible one
// that a click outside closes. A derived dialog may change its content (setContent) as its state moves on.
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

    // Shows the box above the current screen; the button at focusIndex takes the focus. A box
    // that is not dismissible closes by its buttons alone (not by Escape or a click beside it).
    static DialogBox *show(qreal widthW, const QString &message, const QList<Button> &buttons, int focusIndex = 0);
    static DialogBox *show(qreal widthW, const Look &look, const QString &message, const QList<Button> &buttons,
                           int focusIndex = 0, bool dismissible = true);

    QList<TextButton *> buttons() const { return m_buttons; }
    QString message() const { return m_message; }

    // Replaces the message, body (owned by the box from now; may be null) and buttons, as the
    // dialog's state moves on.
    void setContent(const QString &message, QWidget *body, const QList<Button> &buttons);

protected:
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
