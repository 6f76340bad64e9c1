#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class IconButton;
class QLabel;
class QHBoxLayout;

// The program's own title bar, drawn at the top of every screen in place of the system's:
// a back arrow or a settings button, the screen's own control, the title, and the pin,
// minimise, maximise/full-screen and close buttons. Dragging it moves the window; a double
// click maximises or restores. Its symbols follow the shared TitleBarStateModel.
class TitleBar final : public QWidget {
    Q_OBJECT
public:
    struct Settings {
        QString title;
        bool showBack = false;
        bool showFullScreen = false;
        bool hideWhenFullScreen = false;
        QWidget *action = nullptr;              // placed after the first button; owned by the bar
        std::function<void()> onClose;          // default: close the window
        std::function<void()> onBack;           // default: pop the current screen
    };

    explicit TitleBar(Settings settings, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return m_settings.title; }

    IconButton *firstButton() const { return m_first; }
    IconButton *pinButton() const { return m_pin; }
    IconButton *maximiseButton() const { return m_maximise; }
    IconButton *closeButton() const { return m_close; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyUnits();
    void render();
    void onPin();
    void onMaximise();
    void onClose();

    Settings m_settings;
    IconButton *m_first;
    QWidget *m_actionSlot;
    QLabel *m_title;
    IconButton *m_pin;
    IconButton *m_minimise;
    IconButton *m_maximise;
    IconButton *m_close;
    QHBoxLayout *m_row;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
