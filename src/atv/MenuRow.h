#pragma once

#include "controls/FocusButton.h"

#include <QImage>
#include <QPainter>
#include <QUrl>

// One row of the channel menu: a group name, or a channel name with an optional play symbol
// slot. The menu sets how it is drawn: selected (on the focus blue of every other control),
// selected in the other column (light blue text) or plain.
class MenuRow final : public FocusButton {
    Q_OBJECT
public:
    enum class Look { Plain, Selected, SelectedElsewhere };

    MenuRow(const QString &name, bool withPlaySlot, QWidget *parent = nullptr);

    void setLook(Look look);
    Look look() const { return m_look; }
    void setPlaying(bool playing);
    // The guide's programme on now and the next one, drawn small under the name.
    void setGuide(const QString &now, const QString &next);
    // The channel's logo (loaded lazily through the image cache) or, while there is none, its
    // initials in a box before the name. An empty address shows the initials.
    void setLogo(const QUrl &logo);
    bool hasLogoSlot() const { return m_logoSlot; }
    bool logoShown() const { return !m_logo.isNull(); }
    // The letters that stand for a channel without a logo: the first of its first two words
    // (one character for a name in Chinese), upper-cased.
    static QString initialsOf(const QString &name);
    // Draws a channel's logo fitted into box, or its initials on grey while it has none.
    static void drawLogo(QPainter &p, const QRect &box, const QImage &logo, const QString &initials);
    QString guideNow() const { return m_now; }
    QString guideNext() const { return m_next; }
    bool playing() const { return m_playing; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateAccessibleName();

    bool m_withPlaySlot;
    bool m_playing = false;
    Look m_look = Look::Plain;
    QString m_now;
    QString m_next;
    bool m_logoSlot = false;
    QImage m_logo;
};
