#pragma once

#include "controls/FocusButton.h"

// One row of the channel menu: a group name, or a channel name with an optional play symbol
// slot. The menu sets how it is drawn: selected (red), selected in the other column (light
// blue text) or plain.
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
};
