#include "atv/Menu.h"

#include "atv/MenuRow.h"
#include "atv/Screens.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "controls/Toast.h"
#include "models/EventBus.h"
#include "state/TitleBarStateModel.h"
#include "tool/Global.h"
#include "tool/Units.h"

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
    m_groups = addColumn({.width = [] { return units().w(80); }, .opacity = 0.6});
    m_groups->setObjectName(QStringLiteral("groupColumn"));
    const bool withGuide = bool(m_guide);
    const int logoExtra = m_logo ? 30 : 0;
    m_channels = addColumn(
        {.width = [withGuide, logoExtra] { return units().w((withGuide ? 220 : 140) + logoExtra); }, .opacity = 0.5});
    m_channels->setObjectName(QStringLiteral("channelColumn"));
    m_groups->setCellSize([] { return QSize(0, units().sp(rowHeight)); });
    m_channels->setCellSize([withGuide] { return QSize(0, units().sp(withGuide ? guideRowHeight : rowHeight)); });
    for (FocusList *list : {m_groups, m_channels}) {
        // The menu's own key table moves in both columns; nothing leaves the menu.
        list->setKeyHandler([this](int, int key) { return onKey(key); });
    }
    m_groups->setCellFactory([this](int i) {
        auto *row = new MenuRow(m_menuNames.value(i), false);
        const bool selected = i == m_nav.menuIndex();
        const bool inMenu = m_nav.column() == MenuNavigator::Column::Menu;
        row->setLook(!selected ? MenuRow::Look::Plain : inMenu ? MenuRow::Look::Selected : MenuRow::Look::SelectedElsewhere);
        return row;
    });
    m_channels->setCellFactory([this](int i) {
        const Channel channel = m_nav.channels().value(i);
        auto *row = new MenuRow(channel.name, true);
        if (m_guide) {
            const auto [onNow, onNext] = m_guide(channel);
            row->setGuide(onNow, onNext);
        }
        if (m_logo)
            row->setLogo(m_logo(channel));
        const bool selected = i == m_nav.channelIndex() && m_nav.column() == MenuNavigator::Column::Channel;
        row->setLook(selected ? MenuRow::Look::Selected : MenuRow::Look::Plain);
        row->setPlaying(i == m_nav.playingRow());
        return row;
    });
    connect(m_groups, &FocusList::activated, this, [this](int i) { perform(m_nav.clickGroupRow(i)); });
    connect(m_channels, &FocusList::activated, this, [this](int i) { perform(m_nav.clickChannelRow(i)); });
    connect(m_channels, &FocusList::longPressed, this, [this](int i) {
        if (m_longSelect && i >= 0 && i < m_nav.channels().size())
            Toast::show(m_longSelect(m_nav.channels().at(i)));
    });
    m_groups->reset(int(m_menuNames.size()));

    m_fullScreen = new IconButton(Icons::fullscreenExit, this);
    m_fullScreen->setObjectName(QStringLiteral("menuFullScreen"));
    m_fullScreen->setAccessibleName(tr("Full screen"));
    connect(m_fullScreen, &QAbstractButton::clicked, this, &Menu::toggleFullScreen);

    if (m_openGuide) {
        m_guideRow = new MenuRow(tr("Guide"), false, this);
        m_guideRow->setObjectName(QStringLiteral("menuGuide"));
        connect(m_guideRow, &QAbstractButton::clicked, this, [this] {
            const OpenGuide open = m_openGuide;
            close();
            open();
        });
    }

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
    if (m_nav.menuIndex() < 1 || m_nav.menuIndex() == m_loadedMenuIndex)
        return;
    m_loadedMenuIndex = m_nav.menuIndex();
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
    case Qt::Key_Right: k = K::Right; break;
    case Qt::Key_Up: k = K::Up; break;
    case Qt::Key_Down: k = K::Down; break;
    case Qt::Key_Select: k = K::Select; break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Enter acts on the focused row as a click does.
        if (const int g = m_groups->indexOf(focusWidget()); g >= 0)
            perform(m_nav.clickGroupRow(g));
        else if (const int c = m_channels->indexOf(focusWidget()); c >= 0)
            perform(m_nav.clickChannelRow(c));
        return true;
    default:
        break;
    }
    if (!k)
        return false;
    // Up from the first row of the group column reaches the "Guide" row above it.
    if (*k == K::Up && m_guideRow && m_nav.menuIndex() == 0 && m_groups->indexOf(focusWidget()) == 0) {
        m_guideRow->setFocus(Qt::TabFocusReason);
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
    const bool inMenu = m_nav.column() == MenuNavigator::Column::Menu;
    for (int i = 0; i < m_groups->count(); ++i) {
        if (auto *row = static_cast<MenuRow *>(m_groups->cellAt(i))) {
            const bool selected = i == m_nav.menuIndex();
            row->setLook(!selected ? Look::Plain : inMenu ? Look::Selected : Look::SelectedElsewhere);
        }
    }
    const int playing = m_nav.playingRow();
    for (int i = 0; i < m_channels->count(); ++i) {
        if (auto *row = static_cast<MenuRow *>(m_channels->cellAt(i))) {
            row->setLook(i == m_nav.channelIndex() && !inMenu ? Look::Selected : Look::Plain);
            row->setPlaying(i == playing);
        }
    }
    m_channels->setVisible(m_nav.menuIndex() != 0);
    update();
}

void Menu::focusSelected()
{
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
    if (m_guideRow) {
        const QRect column = m_groups->geometry();
        const int rowH = units().sp(rowHeight);
        m_guideRow->setGeometry(column.x(), column.y(), column.width(), rowH);
        m_groups->setGeometry(column.adjusted(0, rowH, 0, 0));
    }
    if (!m_fullScreen)
        return;
    const bool full = TitleBarStateModel::instance().isFullScreen();
    const int icon = units().sp(12);
    m_fullScreen->setGlyphPixelSize(icon);
    m_fullScreen->setGeometry(width() - icon * 3, 0, icon * 3, icon * 3);
    m_fullScreen->setVisible(full);
}

void Menu::openSources()
{
    Navigator::instance().open<Screen::TvSources>(TvSourcesOrigin::Menu);
}

void Menu::toggleFullScreen()
{
    QWidget *win = window();
    close();
    const bool f = win->isFullScreen();
    if (f)
        win->showNormal();
    else
        win->showFullScreen();
    TitleBarStateModel::instance().setIsFullScreen(!f);
}
