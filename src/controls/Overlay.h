#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// A layer above the page stack holding one content widget: a dialog box (centred) or a
// full-window overlay. A modal overlay takes every click outside its content; a dismissible
// one closes on such a click and on Escape. One that is not dismissible still lets the close
// button of the title bar below end the program. Deleted when closed.
class Overlay final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool dismissible = true;
        bool centred = true;          // false: the content fills the whole layer
        QColor barrier{0, 0, 0, 0};   // painted over the page below
    };

    Overlay(QWidget *content, const Options &options, QWidget *host);

    QWidget *content() const { return m_content; }
    const Options &options() const { return m_options; }
    void close();

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeContent();
    // Whether the point holds the close button of a title bar below the overlay.
    bool windowCloseButtonAt(const QPoint &at);

    QWidget *m_content;
    Options m_options;
    bool m_closing = false;
};
