#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

// Short centred messages over the window: black at 87 % with rounded corners, fading in and
// out over 250 ms. A new toast does not dismiss one already showing; toasts showing at once
// stack downwards from the centre. UI thread only.
class Toast final : public QWidget {
    Q_OBJECT
public:
    // The layer toasts are drawn in (the root window's content). Without a host, toasts are
    // only recorded in visibleTexts().
    static void setHost(QWidget *host);
    static void show(const QString &text);
    // Texts of the toasts on screen now, oldest first.
    static QStringList visibleTexts();

    // How long a toast stays fully shown.
    static constexpr int shownMs = 2000;
    static constexpr int fadeMs = 250;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit Toast(const QString &text, QWidget *host);
    void place();
    static void relayout();

    QString m_text;
};
