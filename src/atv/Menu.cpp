#include "atv/Menu.h"

#include "atv/MenuRow.h"
#include "atv/TvSettingPage.h"
#include "controls/EnsureVisible.h"
#include "controls/FocusKeyboardListener.h"
#include "controls/IconButton.h"
#include "controls/Navigator.h"
#include "controls/ScrollColumn.h"
#include "state/TitleBarStateModel.h"
#include "models/EventBus.h"
#include "tool/Global.h"
#include "controls/Icons.h"
#include "tool/Units.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

Menu::Menu(const QStringList &menuNames, const QList<ChannelList> &groups, int menuIndex, int channelIndex,
           QWidget *parent)
    : QWidget(parent)
    , m_menuNames(menuNames)
    , m_nav(groups, menuIndex, channelIndex)
{
    setObjectName(QStringLiteral("channelMenu"));
    m_groupColumn = new ScrollColumn(this);
    m_groupColumn->setObjectName(QStringLiteral("groupColumn"));
    m_channelColumn = new ScrollColumn(this);
    m_channelColumn->setObjectName(QStringLiteral("channelColumn"));
    m_fullScreen = new IconButton(Icons::fullscreenExit, this);
    m_fullScreen->setObjectName(QStringLiteral("menuFullScreen"));
    connect(m_fullScreen, &QAbstractButton::clicked, this, &Menu::toggleFullScreen);

    for (int i = 0; i < m_menuNames.size(); ++i) {
        auto *row = new MenuRow(m_menuNames.at(i), false, m_groupColumn->content());
        new EnsureVisible(row);
        new FocusKeyboardListener(row, [this](int key) { return onKey(key); });
        connect(row, &QAbstractButton::clicked, this, [this, i] { perform(m_nav.clickGroupRow(i)); });
        m_groupColumn->column()->addWidget(row);
        m_groupRows << row;
    }
    m_groupColumn->column()->addStretch();

    eventBus().on<ChannelListsChangedEvent>(this, [this](const ChannelListsChangedEvent &) { close(); });
    connect(&TitleBarStateModel::instance(), &TitleBarStateModel::changed, this, &Menu::layoutColumns);
}

Menu *Menu::show(const QStringList &menuNames, const QList<ChannelList> &groups, int menuIndex, int channelIndex)
{
    auto *menu = new Menu(menuNames, groups, menuIndex, channelIndex);
    Navigator::instance().showOverlay(menu, {.dismissible = true, .centred = false});
    return menu;
}

void Menu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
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
    const auto offset = [width](int index) {
        return qRound(units().spf(MenuNavigator::initialScrollOffset(width, rowHeight, index)));
    };
    m_groupColumn->verticalScrollBar()->setValue(offset(m_nav.menuIndex()));
    m_channelColumn->verticalScrollBar()->setValue(offset(m_nav.channelIndex()));
    focusSelected();
    // The rows become visible after this show event; focus again once they are.
    QTimer::singleShot(0, this, &Menu::focusSelected);
}

void Menu::_fetchChannelsData()
{
    if (m_nav.menuIndex() < 1 || m_nav.menuIndex() == m_loadedMenuIndex)
        return;
    m_loadedMenuIndex = m_nav.menuIndex();
    m_channelColumn->clearRows();
    m_channelRows.clear();
    const auto &channels = m_nav.channels();
    for (int i = 0; i < channels.size(); ++i) {
        auto *row = new MenuRow(channels.at(i).name, true, m_channelColumn->content());
        new EnsureVisible(row);
        new FocusKeyboardListener(row, [this](int key) { return onKey(key); });
        connect(row, &QAbstractButton::clicked, this, [this, i] { perform(m_nav.clickChannelRow(i)); });
        m_channelColumn->column()->addWidget(row);
        m_channelRows << row;
    }
    m_channelColumn->column()->addStretch();
    m_channelColumn->showRows();
    m_channelColumn->verticalScrollBar()->setValue(0);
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
    case Qt::Key_Select:
        k = K::Select;
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Enter acts on the focused row as a click does.
        for (int i = 0; i < m_groupRows.size(); ++i) {
            if (m_groupRows.at(i)->hasFocus()) {
                perform(m_nav.clickGroupRow(i));
                return true;
            }
        }
        for (int i = 0; i < m_channelRows.size(); ++i) {
            if (m_channelRows.at(i)->hasFocus()) {
                perform(m_nav.clickChannelRow(i));
                return true;
            }
        }
        return true;
    default:
        break;
    }
    if (!k)
        return false;
    perform(m_nav.press(*k));
    // Arrows never leave the menu: the columns are its own focus rules.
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
    case A::ChooseChannel:
        eventBus().fire(ChangChannelEvent{m_nav.channelIndex(), m_nav.menuIndex()});
        close();
        break;
    }
}

void Menu::render()
{
    using Look = MenuRow::Look;
    const bool inMenu = m_nav.column() == MenuNavigator::Column::Menu;
    for (int i = 0; i < m_groupRows.size(); ++i) {
        const bool selected = i == m_nav.menuIndex();
        m_groupRows.at(i)->setLook(!selected ? Look::Plain : inMenu ? Look::Selected : Look::SelectedElsewhere);
    }
    const int playing = m_nav.playingRow();
    for (int i = 0; i < m_channelRows.size(); ++i) {
        const bool selected = i == m_nav.channelIndex() && !inMenu;
        m_channelRows.at(i)->setLook(selected ? Look::Selected : Look::Plain);
        m_channelRows.at(i)->setPlaying(i == playing);
    }
    m_channelColumn->setVisible(m_nav.menuIndex() != 0);
    update();
}

void Menu::focusSelected()
{
    if (m_nav.column() == MenuNavigator::Column::Channel && m_nav.channelIndex() < m_channelRows.size()
        && m_nav.menuIndex() != 0) {
        m_channelRows.at(m_nav.channelIndex())->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_nav.menuIndex() < m_groupRows.size())
        m_groupRows.at(m_nav.menuIndex())->setFocus(Qt::OtherFocusReason);
}

void Menu::layoutColumns()
{
    const auto &u = units();
    const bool full = TitleBarStateModel::instance().isFullScreen();
    const int top = full ? 0 : u.h(22);
    // No safe-area inset on the desktop.
    m_groupColumn->setGeometry(0, top, u.w(80), height() - top);
    m_channelColumn->setGeometry(u.w(80), top, u.w(140), height() - top);
    const int icon = u.sp(12);
    m_fullScreen->setGlyphPixelSize(icon);
    m_fullScreen->setGeometry(width() - icon * 3, 0, icon * 3, icon * 3);
    m_fullScreen->setVisible(full);
    // Outside full screen the player's title bar stays visible and usable above the menu.
    if (auto *overlay = parentWidget()) {
        if (full)
            overlay->clearMask();
        else
            overlay->setMask(QRegion(0, top, overlay->width(), overlay->height() - top));
    }
    update();
}

void Menu::resizeEvent(QResizeEvent *)
{
    layoutColumns();
}

void Menu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(m_groupColumn->geometry(), QColor(0, 0, 0, qRound(255 * 0.6)));
    if (m_channelColumn->isVisible())
        p.fillRect(m_channelColumn->geometry(), QColor(0, 0, 0, qRound(255 * 0.5)));
}

void Menu::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}

void Menu::close()
{
    if (auto *overlay = qobject_cast<Overlay *>(parentWidget()))
        overlay->close();
}

void Menu::openSources()
{
    Navigator::instance().push(new TvSettingPage(QStringLiteral("menu")));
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
