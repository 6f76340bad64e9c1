#pragma once

#include "controls/Page.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class FocusList;
class IconButton;
class MusicGrideView;
class QStackedWidget;
class TitleBar;

// The music preview's home: the title bar with its search button, the six fixed tabs and,
// under them, the sample albums of the current tab. Directional focus movement and Select
// drive it: Select on a tab makes it current, on an album opens the album, on the search
// button opens the search.
class MusicHomePage final : public Page {
    Q_OBJECT
public:
    explicit MusicHomePage(QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    static const QStringList &tabNames();
    int currentTab() const { return m_current; }
    FocusList *tabRow() const { return m_tabRow; }
    IconButton *searchButton() const { return m_search; }
    TitleBar *titleBar() const { return m_titleBar; }
    // The grid of a tab once it was shown, else nullptr.
    MusicGrideView *grid(int tab) const;
    void setCurrentTab(int index, bool focus);

protected:
    void _initAll() override;

private:
    TitleBar *m_titleBar;
    IconButton *m_search;
    FocusList *m_tabRow;
    QStackedWidget *m_stack;
    QList<QPointer<MusicGrideView>> m_grids;
    int m_current = -1;
};
