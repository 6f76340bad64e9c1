/*
 * Runs the channel menu overlay: a group column and a channel column whose selection, focus column
 * and playing row are kept by a MenuNavigator (m_nav). Keys and clicks are turned into m_nav calls
 * whose Action perform() applies, redrawing row looks through render() and moving focus through
 * focusSelected(). Menu row i stands for groups[i - 1]; row 0 has no channel list, so the channel
 * column hides on it, and search hits convert with +1. Typing starts a search that fills the
 * channel column with hits from all groups until the field is emptied. setGroups() swaps in new
 * data while keeping the selection by group name.
 */
#include "atv/Menu.h"

#include "atv/MenuRow.h"
#include "atv/Screens.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "controls/Theme.h"
#include "controls/RemoteLineEdit.h"
#include "controls/Toast.h"
#include "models/EventBus.h"
#include "state/TitleBarStateModel.h"
#include "tool/Global.h"
#include "tool/Units.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

Menu::Menu(const QStringList &menuNames, const QList<ChannelList> &groups, int menuIndex, int channelIndex,
           Chosen chosen, Guide guide, Logo logo, OpenGuide openGuide, LongSelect longSelect, QWidget *parent)
    : SideListOverlay(parent)
    , m_menuNames(menuNames)
    , m_nav(groups, menuIndex, channelIndex)
    , m_chosen(std::move(chosen))
    , m_guide(std::move(guide))
    , m_logo(std::move(logo))
    , m_openGuide(std::move(openGuide))
    , m_longSelect(std::move(longSelect))
{
    setObjectName(QStringLiteral("channelMenu"));
    // Each column's width is a callback, so it follows the units scale.
    m_groups = addColumn({.width = [] { return units().w(80); }, .opacity = 0.6});
    m_groups->setObjectName(QStringLiteral("groupColumn"));
    const bool withGuide = bool(m_guide);
    // Logos widen the channel column by 30 units and the guide lines need the wider base. Example:
    // guide and logos give w(250); neither gives w(140).
    const int logoExtra = m_logo ? 30 : 0;
    m_channels = addColumn(
        {.width = [withGuide, logoExtra] { return units().w((withGuide ? 220 : 140) + logoExtra); }, .opacity = 0.5});
    m_channels->setObjectName(QStringLiteral("channelColumn"));
    m_groups->setCellSize([] { return QSize(0, units().sp(rowHeight)); });
    m_channels->setCellSize([withGuide] { return QSize(0, units().sp(withGuide ? guideRowHeight : rowHeight)); });
    // The menu's own key table moves in both columns; nothing leaves the menu.
    m_groups->setKeyHandler([this](int, int key) { return onKey(key); });
    // While searching, the channel column holds found channels, so its keys go to onFoundKey;
    // otherwise both columns share onKey.
    m_channels->setKeyHandler([this](int row, int key) { return searching() ? onFoundKey(row, key) : onKey(key); });
    // Cells are built on demand, so each new row takes its look from m_nav at creation; render()
    // restyles rows that already exist.
    m_groups->setCellFactory([this](int i) {
        auto *row = new MenuRow(m_menuNames.value(i), false);
        const bool selected = i == m_nav.menuIndex();
        const bool inMenu = m_nav.column() == MenuNavigator::Column::Menu;
        row->setLook(!selected ? MenuRow::Look::Plain : inMenu ? MenuRow::Look::Selected : MenuRow::Look::SelectedElsewhere);
        return row;
    });
    m_channels->setCellFactory([this](int i) {
        // value() returns a default channel for an index past the end instead of failing.
        const Channel channel = shownChannels().value(i);
        auto *row = new MenuRow(channel.name, true);
        if (m_guide) {
            const auto [onNow, onNext] = m_guide(channel);
            row->setGuide(onNow, onNext);
        }
        if (m_logo)
            row->setLogo(m_logo(channel));
        lookOfChannelRow(row, i);
        return row;
    });
    connect(m_groups, &FocusList::activated, this, [this](int i) {
        // Picking a group ends a search: the column shows that group.
        m_search->clear();
        // Clearing the field triggers search() through textChanged, which ends searching before
        // the group click is handled.
        perform(m_nav.clickGroupRow(i));
    });
    connect(m_channels, &FocusList::activated, this, [this](int i) {
        if (searching())
            chooseFound(i);
        else
            perform(m_nav.clickChannelRow(i));
    });
    connect(m_channels, &FocusList::longPressed, this, [this](int i) {
        // The index is checked because shownChannels() can change between the press and this
        // signal.
        if (m_longSelect && i >= 0 && i < shownChannels().size())
            Toast::show(m_longSelect(shownChannels().at(i)));
    });
    m_groups->reset(int(m_menuNames.size()));

    m_search = new RemoteLineEdit(this);
    m_search->setObjectName(QStringLiteral("menuSearch"));
    m_search->setPlaceholderText(tr("Search channels"));
    m_search->setAccessibleName(tr("Search channels"));
    connect(m_search, &QLineEdit::textChanged, this, &Menu::search);
    m_noMatch = new QLabel(tr("No channels found"), this);
    m_noMatch->setObjectName(QStringLiteral("menuNoMatch"));
    m_noMatch->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noMatch->setWordWrap(true);
    m_noMatch->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_noMatch->hide();

    m_fullScreen = new IconButton(Icons::fullscreenExit, this);
    m_fullScreen->setObjectName(QStringLiteral("menuFullScreen"));
    m_fullScreen->setAccessibleName(tr("Full screen"));
    connect(m_fullScreen, &QAbstractButton::clicked, this, &Menu::toggleFullScreen);

    if (m_openGuide) {
        m_guideRow = new MenuRow(tr("Guide"), false, this);
        m_guideRow->setObjectName(QStringLiteral("menuGuide"));
        connect(m_guideRow, &QAbstractButton::clicked, this, [this] {
            // The callback is copied before close(), so it is still valid when called after the
            // menu closes.
            const OpenGuide open = m_openGuide;
            close();
            open();
        });
    }

    // Any change to the channel lists closes the menu rather than patching it.
    eventBus().on<ChannelListsChangedEvent>(this, [this](const ChannelListsChangedEvent &) { close(); });
}

Menu *Menu::show(const QStringList &menuNames, const QList<ChannelList> &groups, int menuIndex, int channelIndex,
                 Chosen chosen, Guide guide, Logo logo, OpenGuide openGuide, LongSelect longSelect)
{
    auto *menu = new Menu(menuNames, groups, menuIndex, channelIndex, std::move(chosen), std::move(guide),
                          std::move(logo), std::move(openGuide), std::move(longSelect));
    menu->showOverTop();
    return menu;
}

MenuRow *Menu::groupRow(int index) const
{
    return static_cast<MenuRow *>(m_groups->ensureCell(index));
}

MenuRow *Menu::channelRow(int index) const
{
    return static_cast<MenuRow *>(m_channels->ensureCell(index));
}

void Menu::showEvent(QShowEvent *event)
{
    SideListOverlay::showEvent(event);
    // The columns are filled on the first show only; m_ready stops later shows from resetting the
    // scroll and focus.
    if (!m_ready)
        _initAll();
}

void Menu::_initAll()
{
    _fetchChannelsData();
    m_ready = true;
    render();
    layoutColumns();
    // Jump both columns near the selection before the focus scrolls it to the centre.
    const qreal width = Global::instance().screenWidth;
    const auto offset = [width](qreal height, int index) {
        return qRound(units().spf(MenuNavigator::initialScrollOffset(width, height, index)));
    };
    m_groups->verticalScrollBar()->setValue(offset(rowHeight, m_nav.menuIndex()));
    m_channels->verticalScrollBar()->setValue(offset(m_guide ? guideRowHeight : rowHeight, m_nav.channelIndex()));
    // The rows become visible after this show event; focus once they are.
    QTimer::singleShot(0, this, &Menu::focusSelected);
}

void Menu::_fetchChannelsData()
{
    // Nothing loads while the column holds search hits, on menu row 0, which has no channel list,
    // or when this group is already loaded; resetting m_loadedMenuIndex to -1 forces a reload.
    if (searching() || m_nav.menuIndex() < 1 || m_nav.menuIndex() == m_loadedMenuIndex)
        return;
    m_loadedMenuIndex = m_nav.menuIndex();
    // Emptying the column first makes the new count start from an empty column, even when two
    // groups have the same size.
    m_channels->reset(0);
    m_channels->reset(int(m_nav.channels().size()));
    m_channels->verticalScrollBar()->setValue(0);
}

bool Menu::onKey(int key)
{
    using K = MenuNavigator::Key;
    std::optional<K> k;
    switch (key) {
    case Qt::Key_Left: k = K::Left; break;
    case Qt::Key_Right:
        // While searching, the found channels stand beside the groups.
        if (searching() && m_groups->indexOf(focusWidget()) >= 0) {
            if (!m_found.isEmpty())
                focusFound(m_foundRow);
            return true;
        }
        k = K::Right;
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        k = key == Qt::Key_Up ? K::Up : K::Down;
        // Moving to another group ends a search (the field above still leads back to it).
        if (searching() && !(key == Qt::Key_Up && m_nav.menuIndex() == 0)) {
            m_search->clear();
            m_nav.press(K::Left);
        }
        break;
    case Qt::Key_Select: k = K::Select; break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Enter acts on the focused row as a click does.
        if (const int g = m_groups->indexOf(focusWidget()); g >= 0)
            perform(m_nav.clickGroupRow(g));
        else if (const int c = m_channels->indexOf(focusWidget()); c >= 0)
            perform(m_nav.clickChannelRow(c));
        // Enter is consumed even when no row of either column has focus.
        return true;
    default:
        break;
    }
    if (!k)
        return false;
    // Up from the first row of the group column reaches the "Guide" row above it, then the
    // search field.
    if (*k == K::Up && m_nav.menuIndex() == 0 && m_groups->indexOf(focusWidget()) == 0) {
        if (m_guideRow)
            m_guideRow->setFocus(Qt::TabFocusReason);
        else
            m_search->setFocus(Qt::TabFocusReason);
        return true;
    }
    perform(m_nav.press(*k));
    return true;
}

void Menu::perform(MenuNavigator::Action action)
{
    using A = MenuNavigator::Action;
    switch (action) {
    case A::None:
        break;
    case A::FocusRow:
        render();
        focusSelected();
        break;
    case A::LoadGroup:
        _fetchChannelsData();
        render();
        focusSelected();
        break;
    case A::OpenSources:
        render();
        openSources();
        break;
    // The callback and indices are read before close(), which ends the menu's use.
    case A::ChooseChannel: {
        const Chosen chosen = m_chosen;
        const int menuIndex = m_nav.menuIndex();
        const int channelIndex = m_nav.channelIndex();
        close();
        if (chosen)
            chosen(menuIndex, channelIndex);
        break;
    }
    }
}

void Menu::render()
{
    using Look = MenuRow::Look;
    // While searching, the keys move between the groups and the found channels by the focus.
    const bool inMenu = searching() ? m_channels->indexOf(focusWidget()) < 0
                                    : m_nav.column() == MenuNavigator::Column::Menu;
    for (int i = 0; i < m_groups->count(); ++i) {
        if (auto *row = static_cast<MenuRow *>(m_groups->cellAt(i))) {
            const bool selected = i == m_nav.menuIndex();
            row->setLook(!selected ? Look::Plain : inMenu ? Look::Selected : Look::SelectedElsewhere);
        }
    }
    for (int i = 0; i < m_channels->count(); ++i) {
        if (auto *row = static_cast<MenuRow *>(m_channels->cellAt(i)))
            lookOfChannelRow(row, i);
    }
    // The channel column shows for any search, even one with no hits, and for any group row except
    // 0.
    m_channels->setVisible(searching() || m_nav.menuIndex() != 0);
    m_noMatch->setVisible(searching() && m_found.isEmpty());
    update();
}

void Menu::lookOfChannelRow(MenuRow *row, int i) const
{
    using Look = MenuRow::Look;
    if (searching()) {
        const bool inFound = m_channels->indexOf(focusWidget()) >= 0;
        row->setLook(i == m_foundRow && inFound ? Look::Selected : Look::Plain);
        // Hits index groups, one below menu rows, so the playing menu index drops by one. Example:
        // playing menu 3, channel 5 matches Hit{2, 5}.
        row->setPlaying(m_hits.value(i) == ChannelSearch::Hit{m_nav.playingMenuIndex() - 1, m_nav.playingChannelIndex()});
        return;
    }
    const bool selected = i == m_nav.channelIndex() && m_nav.column() == MenuNavigator::Column::Channel;
    row->setLook(selected ? Look::Selected : Look::Plain);
    row->setPlaying(i == m_nav.playingRow());
}

void Menu::focusSelected()
{
    // In a search with the channel column active, focus goes to the remembered found row, or back
    // to the field when nothing matched.
    if (searching() && m_nav.column() == MenuNavigator::Column::Channel) {
        if (m_found.isEmpty())
            m_search->setFocus(Qt::TabFocusReason);
        else
            focusFound(m_foundRow);
        return;
    }
    // The channel row takes focus only if it exists in the loaded column; otherwise the group row
    // does.
    if (m_nav.column() == MenuNavigator::Column::Channel && m_nav.channelIndex() < m_channels->count()
        && m_nav.menuIndex() != 0) {
        m_channels->setCurrentIndex(m_nav.channelIndex());
        return;
    }
    if (m_nav.menuIndex() < m_groups->count())
        m_groups->setCurrentIndex(m_nav.menuIndex());
}

void Menu::layoutColumns()
{
    SideListOverlay::layoutColumns();
    // m_search is null only while the constructor's columns are set up before it.
    if (m_search) {
        // The search field spans both columns above them; the "Guide" row tops the groups.
        const int rowH = units().sp(rowHeight);
        const QRect groups = m_groups->geometry();
        const QRect channels = m_channels->geometry();
        const int pad = units().sp(4);
        // The field spans both columns inside a pad on each side; the border radius of half its
        // height rounds its ends fully.
        m_search->setGeometry(groups.x() + pad, groups.y() + pad, groups.width() + channels.width() - 2 * pad,
                              rowH - 2 * pad);
        m_search->setFont(Theme::textFont(units().sp(11)));
        m_search->setStyleSheet(QStringLiteral(
            "QLineEdit { color: white; background: rgba(255,255,255,30); border: 1px solid #BDBDBD;"
            " border-radius: %1px; padding: 0px %2px; selection-background-color: #045CA7; }"
            "QLineEdit:focus { border: 2px solid white; }").arg((rowH - 2 * pad) / 2).arg(pad * 2));
        // The groups start one row down, or two with the "Guide" row; the channel column starts
        // one row down, beside the "Guide" row.
        int top = groups.y() + rowH;
        if (m_guideRow) {
            m_guideRow->setGeometry(groups.x(), top, groups.width(), rowH);
            top += rowH;
        }
        m_groups->setGeometry(groups.x(), top, groups.width(), groups.bottom() + 1 - top);
        m_channels->setGeometry(channels.x(), groups.y() + rowH, channels.width(), channels.bottom() + 1 - groups.y() - rowH);
        m_noMatch->setFont(Theme::textFont(units().sp(11)));
        // The no-match text sits over the channel column, a little below its top, and is raised
        // above it.
        m_noMatch->setGeometry(m_channels->geometry().adjusted(pad, pad * 3, -pad, 0));
        m_noMatch->raise();
    }
    if (!m_fullScreen)
        return;
    const bool full = TitleBarStateModel::instance().isFullScreen();
    const int icon = units().sp(12);
    m_fullScreen->setGlyphPixelSize(icon);
    // A square of three icon sizes at the top right, shown only while the title-bar state says
    // full screen.
    m_fullScreen->setGeometry(width() - icon * 3, 0, icon * 3, icon * 3);
    m_fullScreen->setVisible(full);
}

void Menu::openSources()
{
    // The player and this menu follow the newly active list.
    Navigator::instance().open<Screen::TvSourceChoice>(
        [](const MyChannelList &) { eventBus().fire(ChannelListsChangedEvent{}); });
}

void Menu::toggleFullScreen()
{
    // The window is taken before close() because the switch happens after the menu has closed.
    QWidget *win = window();
    close();
    const bool f = win->isFullScreen();
    if (f)
        win->showNormal();
    else
        win->showFullScreen();
    TitleBarStateModel::instance().setIsFullScreen(!f);
}

void Menu::search()
{
    const bool was = m_searching;
    // Only a trimmed text counts as searching, but the hits are computed from the text as typed,
    // even when only spaces were entered.
    m_searching = !m_search->text().trimmed().isEmpty();
    m_hits = ChannelSearch::find(m_nav.groups(), m_search->text());
    m_found.clear();
    for (const ChannelSearch::Hit &hit : std::as_const(m_hits))
        m_found << m_nav.groups().at(hit.group).channels.at(hit.channel);
    m_foundRow = 0;
    if (m_searching) {
        m_loadedMenuIndex = -1;
        m_channels->reset(0);
        m_channels->reset(int(m_found.size()));
        m_channels->verticalScrollBar()->setValue(0);
    } else if (was) {
        _fetchChannelsData();
    }
    render();
}

bool Menu::onFoundKey(int row, int key)
{
    switch (key) {
    case Qt::Key_Up:
        if (row <= 0)
            m_search->setFocus(Qt::TabFocusReason);
        else
            focusFound(row - 1);
        return true;
    case Qt::Key_Down:
        // Down stops on the last found row. With no hits the target is -1, which focusFound
        // ignores.
        focusFound(std::min(row + 1, int(m_found.size()) - 1));
        return true;
    case Qt::Key_Left:
        m_nav.press(MenuNavigator::Key::Left);
        focusSelected();
        render();
        return true;
    // Right is consumed: nothing lies right of the found rows.
    case Qt::Key_Right:
        return true;
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        chooseFound(row);
        return true;
    default:
        return false;
    }
}

void Menu::focusFound(int row)
{
    if (row < 0 || row >= m_found.size())
        return;
    m_foundRow = row;
    m_channels->setCurrentIndex(row);
    render();
}

void Menu::chooseFound(int row)
{
    if (row < 0 || row >= m_hits.size())
        return;
    const Chosen chosen = m_chosen;
    const ChannelSearch::Hit hit = m_hits.at(row);
    close();
    // The hit's group becomes a menu index by adding one.
    if (chosen)
        chosen(hit.group + 1, hit.channel);
}

void Menu::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    QWidget *focus = focusWidget();
    if (focus == m_search) {
        switch (key) {
        case Qt::Key_Down:
        case Qt::Key_Select:
        case Qt::Key_Enter:
        case Qt::Key_Return:
            // Down, Select and Enter leave the field for the found rows, or with Down and no
            // search, for the "Guide" row or the selection.
            if (searching())
                focusFound(m_foundRow);
            else if (key == Qt::Key_Down && m_guideRow)
                m_guideRow->setFocus(Qt::TabFocusReason);
            else if (key == Qt::Key_Down)
                focusSelected();
            event->accept();
            return;
        case Qt::Key_Up:
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Up, Left and Right that reach the menu while the field is focused are consumed here.
            event->accept();
            return;
        default:
            break;
        }
    }
    if (focus == m_guideRow && m_guideRow) {
        if (key == Qt::Key_Up) {
            m_search->setFocus(Qt::TabFocusReason);
            event->accept();
            return;
        }
        if (key == Qt::Key_Down) {
            // Down from the "Guide" row returns m_nav to the group column and focuses its
            // selection.
            m_nav.press(MenuNavigator::Key::Left);
            focusSelected();
            render();
            event->accept();
            return;
        }
    }
    // Letters and digits typed on any row start a search with them.
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Modifier combinations and non-alphanumeric keys keep their usual handling; a plain letter or
    // digit moves focus to the field and is inserted there.
    if (focus != m_search && plain && !text.isEmpty() && text.at(0).isLetterOrNumber()) {
        m_search->setFocus(Qt::TabFocusReason);
        m_search->insert(text);
        event->accept();
        return;
    }
    SideListOverlay::keyPressEvent(event);
}

void Menu::setGroups(const QStringList &menuNames, const QList<ChannelList> &groups)
{
    // A group keeps its place by name; of two groups with one name, the one nearer its old row.
    const auto rowOf = [&menuNames](const QString &name, int near) {
        int best = -1;
        for (int i = 1; i < menuNames.size(); ++i) {
            if (menuNames.at(i) == name && (best < 0 || std::abs(i - near) < std::abs(best - near)))
                best = i;
        }
        return best;
    };
    const int oldMenu = m_nav.menuIndex();
    const Channel focused = m_nav.channels().value(m_nav.channelIndex());
    int menuIndex = oldMenu == 0 ? 0 : rowOf(m_menuNames.value(oldMenu), oldMenu);
    int channelIndex = m_nav.channelIndex();
    // When the group's name is gone, the selection follows the focused channel into the row named
    // by its group, or falls back to channel 0 at the old row, clamped to the new count.
    if (menuIndex < 0) {
        // Its group went (the last favourite removed): the same channel in its own group.
        menuIndex = rowOf(focused.group, oldMenu);
        channelIndex = menuIndex < 0 ? 0 : int(groups.at(menuIndex - 1).channels.indexOf(focused));
        if (menuIndex < 0)
            menuIndex = std::min(oldMenu, int(menuNames.size()) - 1);
    }
    // The playing row is remapped by name the same way.
    const int playing = rowOf(m_menuNames.value(m_nav.playingMenuIndex()), m_nav.playingMenuIndex());
    // Which column had focus is read before the reset, so focus can be restored after it.
    const bool channelFocused = m_channels->indexOf(focusWidget()) >= 0;
    const bool groupFocused = m_groups->indexOf(focusWidget()) >= 0;
    m_menuNames = menuNames;
    m_nav.regroup(groups, menuIndex, channelIndex, playing);
    m_groups->reset(int(m_menuNames.size()));
    m_loadedMenuIndex = -1;
    // A running search is re-run against the new groups, with the found row clamped to the new hit
    // count.
    if (searching()) {
        const int row = m_foundRow;
        search();
        if (channelFocused && !m_found.isEmpty())
            focusFound(std::min(row, int(m_found.size()) - 1));
        return;
    }
    _fetchChannelsData();
    render();
    // Focus is restored only if the menu had it in one of its columns.
    if (channelFocused || groupFocused)
        focusSelected();
}
