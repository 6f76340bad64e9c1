#pragma once

#include "controls/SideListOverlay.h"

#include <functional>

// A pop-up list of the players' menus (episodes, speed, tracks, loop mode): one column of
// entries at the window's left edge over the screen, on translucent black over a player's
// picture and on solid black over anything else, the current entry in blue, the others in
// white. Choosing an entry closes the menu, then reports it; closing it otherwise (Escape, a
// click beside it) reports nothing. The focus starts on the current entry.
class ChoiceMenu final : public SideListOverlay {
    Q_OBJECT
public:
    using Chosen = std::function<void(int index)>;

    ChoiceMenu(const QStringList &entries, int current, Chosen chosen, QWidget *parent = nullptr);

    // Shows the menu above the current screen.
    static ChoiceMenu *show(const QStringList &entries, int current, Chosen chosen);

    FocusList *list() const { return m_list; }
    QStringList entries() const { return m_entries; }
    int current() const { return m_current; }
    // The text an entry shows (long ones cut in the middle); empty for an entry not laid out.
    QString shownEntry(int index) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_entries;
    int m_current;
    Chosen m_chosen;
    FocusList *m_list;
};
