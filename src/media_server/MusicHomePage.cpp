/*
 * Builds the music home page from three parts stacked top to bottom. A title bar carries a search
 * action that opens the search screen; below it sit a horizontal row of tab buttons and a stacked
 * widget holding one album grid per tab. setCurrentTab creates each grid on first use and keeps it
 * in m_grids by tab index, so returning to a tab reuses its grid. _initAll sizes m_grids and the
 * tab row, and it must run before setCurrentTab can act, since an empty m_grids puts every index
 * out of range.
 */
#include "media_server/MusicHomePage.h"

#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "controls/TabButton.h"
#include "controls/Theme.h"
#include "controls/TitleBar.h"
#include "media_server/Screens.h"
#include "media_server/MusicGrideView.h"
#include "tool/Units.h"

#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const QStringList &MusicHomePage::tabNames()
{
    static const QStringList names{u"最近播放"_s, u"专辑"_s, u"歌单"_s, u"国语"_s, u"粤语"_s, u"欧美"_s};
    return names;
}

MusicHomePage::MusicHomePage(QWidget *parent)
    : Page(parent)
{
    setObjectName(u"MusicHomePage"_s);
    setBackground(Theme::screenBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_search = new IconButton(Icons::search);
    m_search->setObjectName(u"searchButton"_s);
    m_search->setLabelBeside(true);
    m_search->setAccessibleName(u"搜索"_s);
    connect(m_search, &QAbstractButton::clicked, this, [] { Navigator::instance().open<Screen::MusicSearch>(); });
    m_titleBar = new TitleBar({.title = QString(), .showBack = true, .action = m_search}, this);
    layout->addWidget(m_titleBar);

    m_tabRow = new FocusList(FocusList::Flow::Horizontal, this);
    m_tabRow->setObjectName(u"tabRow"_s);
    TabButton::setUpRow(m_tabRow, [](int i) { return tabNames().at(i); }, [this](int i) { return i == m_current; });
    connect(m_tabRow, &FocusList::activated, this, [this](int index) { setCurrentTab(index, true); });
    layout->addWidget(m_tabRow);

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    units().apply(this, [this] {
        const auto &u = units();
        m_search->setGlyphPixelSize(u.sp(12));
        m_search->setLabel(u"搜索"_s, u.sp(10));
        m_tabRow->setFixedHeight(u.h(28));
    });
}

QWidget *MusicHomePage::initialFocus()
{
    // m_current is -1 until a tab has been made current; the max turns that into the first tab's
    // cell.
    return m_tabRow->ensureCell(std::max(0, m_current));
}

MusicGrideView *MusicHomePage::grid(int tab) const
{
    return tab >= 0 && tab < m_grids.size() ? m_grids.at(tab).data() : nullptr;
}

void MusicHomePage::_initAll()
{
    m_grids = QList<QPointer<MusicGrideView>>(tabNames().size());
    m_tabRow->reset(int(tabNames().size()));
    // The first tab only takes the focus when this page is the top of the navigation stack.
    setCurrentTab(0, Navigator::instance().top() == this);
}

void MusicHomePage::setCurrentTab(int index, bool focus)
{
    if (index < 0 || index >= m_grids.size())
        return;
    const int old = m_current;
    m_current = index;
    // Entries start as null QPointers, so the first visit to a tab creates its grid; the stacked
    // widget then becomes its parent.
    if (!m_grids[index]) {
        m_grids[index] = new MusicGrideView;
        m_stack->addWidget(m_grids[index]);
    }
    m_stack->setCurrentWidget(m_grids[index]);
    m_tabRow->setCurrentIndex(index, focus);
    // Gets the previous index, -1 on the first call, together with the new one.
    TabButton::moveCurrent(m_tabRow, old, index);
}
