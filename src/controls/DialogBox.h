#pragma once

#include <QWidget>

#include <functional>

class TextButton;

// A white dialog box of a fixed width with an optional message and buttons one above the
// other. Shown through the navigator as a dismissible overlay; a click outside closes it.
class DialogBox final : public QWidget {
    Q_OBJECT
public:
    struct Button {
        QString text;
        QColor fill;
        std::function<void()> action;   // run after the box has closed
    };

    DialogBox(qreal widthW, const QString &message, const QList<Button> &buttons, QWidget *parent = nullptr);

    // Shows the box above the current screen; the button at focusIndex takes the focus.
    static DialogBox *show(qreal widthW, const QString &message, const QList<Button> &buttons, int focusIndex = 0);

    QList<TextButton *> buttons() const { return m_buttons; }
    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
    QList<TextButton *> m_buttons;
};
