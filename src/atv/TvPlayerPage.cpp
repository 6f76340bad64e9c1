#include "atv/TvPlayerPage.h"

#include "core/ChannelListStore.h"
#include "atv/ChannelNameBox.h"
#include "atv/Menu.h"
#include "core/PlaylistFile.h"
#include "core/PlaylistParser.h"
#include "core/MediaKeys.h"
#include "controls/DialogBox.h"
#include "controls/Navigator.h"
#include "player/VideoView.h"
#include "models/EventBus.h"
#include "tool/Global.h"
#include "tool/HttpClient.h"
#include "tool/Language.h"
#include "tool/SettingsStore.h"
#include "controls/Theme.h"
#include "controls/Toast.h"
#include "player/VideoView.h"
#include "tool/Units.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int nameShownMs = 3000;
constexpr int delayMs = 100;
} // namespace

QString TvPlayerPage::userAgent()
{
    return streamUserAgent();
}

TvPlayerPage::TvPlayerPage(QWidget *parent)
    : PlayerPage(MediaEngine::Tuning::LiveTv, parent)
    , m_nameBox(new ChannelNameBox)
{
    setObjectName(QStringLiteral("TvPlayerPage"));
    addLayer(m_nameBox);
    render();
}

TvPlayerPage::~TvPlayerPage() = default;

bool TvPlayerPage::_fetchChannelData()
{
    m_menuNames = {tr("SwitchLine")};
    const auto groups = m_lists->activeList();
    for (const auto &g : groups)
        m_menuNames << g.name;
    m_nav.setGroups(groups);
    return m_nav.isPlayable();
}

void TvPlayerPage::_initChannel()
{
    m_nav.restore(m_lists->playingMenuIndex(), m_lists->playingChannelIndex());
}

void TvPlayerPage::_initAll()
{
    m_store = Global::instance().pref;
    m_lists = std::make_unique<ChannelListStore>(*m_store);
    setFocus(Qt::OtherFocusReason);
    if (!_fetchChannelData()) {
        Toast::show(QStringLiteral("error"));
        return;
    }
    m_playable = true;
    _initChannel();

    connect(engine(), &MediaEngine::errorOccurred, this, [this](const QString &error) {
        if (!error.isEmpty() && m_nav.fallBack())
            openCurrent(false);
    });
    connect(engine(), &MediaEngine::playingChanged, this, [this](bool playing) {
        if (playing) {
            m_loading = false;
            render();
        }
    });
    connect(engine(), &MediaEngine::completedChanged, this, [this](bool completed) {
        if (completed)
            QTimer::singleShot(delayMs, this, &TvPlayerPage::_keydownAction);
    });
    eventBus().on<ChannelListsChangedEvent>(this, [this](const ChannelListsChangedEvent &) {
        QTimer::singleShot(delayMs, this, &TvPlayerPage::_reInit);
    });
    view()->setEngine(engine());
    openCurrent(false);
    _showAndDismissChannelName();
    _checkChannelListUpdate();
    setFocus(Qt::OtherFocusReason);
}

void TvPlayerPage::openCurrent(bool stopFirst)
{
    if (stopFirst)
        engine()->stop();
    const MediaEngine::HttpHeaders headers{{QStringLiteral("User-Agent"), userAgent()}};
    emit mediaChanged();
    engine()->open(m_nav.currentAddress(), headers, std::nullopt, this,
                   [this](MediaEngine::OpenOutcome outcome, const QString &) {
                       // A failed open completes too: the screen shows its controls and the
                       // fallback goes on, instead of staying black.
                       if (outcome == MediaEngine::OpenOutcome::Superseded || m_ready)
                           return;
                       m_ready = true;
                       render();
                   });
}

void TvPlayerPage::_showAndDismissChannelName()
{
    m_loading = true;
    m_nameShown = true;
    render();
    QTimer::singleShot(nameShownMs, this, [this] {
        m_nameShown = false;
        render();
    });
}

void TvPlayerPage::_changeChannel()
{
    _showAndDismissChannelName();
    openCurrent(true);
    // Stored after asking for the open, so that the disk never delays the picture.
    m_lists->storePlayingPosition(m_nav.menuIndex(), m_nav.channelIndex());
}

void TvPlayerPage::_keydownAction()
{
    if (!m_playable)
        return;
    m_nav.next();
    _changeChannel();
}

void TvPlayerPage::_keyupAction()
{
    if (!m_playable)
        return;
    m_nav.previous();
    _changeChannel();
}

void TvPlayerPage::_switchUrlRight()
{
    if (!m_playable)
        return;
    m_loading = true;
    showLineSwitch(m_nav.switchAddressRight());
}

void TvPlayerPage::_switchUrlLeft()
{
    if (!m_playable)
        return;
    m_loading = true;
    showLineSwitch(m_nav.switchAddressLeft());
}

void TvPlayerPage::showLineSwitch(const ChannelNavigator::LineSwitch &s)
{
    render();
    if (!s.switched) {
        Toast::show(tr("SwitchLine") + QStringLiteral(" 1/1"));
        return;
    }
    Toast::show(tr("SwitchLine") + QStringLiteral(" %1/%2").arg(s.number).arg(s.count));
    openCurrent(false);
}

void TvPlayerPage::_showMenuDialog()
{
    if (!m_playable)
        return;
    Menu::show(m_menuNames, m_nav.groups(), m_nav.menuIndex(), m_nav.channelIndex(),
               [page = QPointer(this)](int menuIndex, int channelIndex) {
                   if (page && page->m_nav.select(menuIndex, channelIndex))
                       page->_changeChannel();
               });
}

void TvPlayerPage::_reInit()
{
    if (!_fetchChannelData()) {
        m_playable = false;
        Toast::show(QStringLiteral("error"));
        return;
    }
    m_playable = true;
    _initChannel();
    openCurrent(false);
}

void TvPlayerPage::_checkChannelListUpdate()
{
    const auto stored = m_lists->urlAndContent();
    if (!stored)
        return;
    const auto [url, content] = *stored;
    HttpClient::send(PlaylistFile::urlRequest(url), this, [this, content](const HttpResult &result) {
        const std::optional<QString> text = PlaylistFile::urlText(result);
        if (!text || text->isEmpty() || *text == content)
            return;
        if (!m_lists->storeNewVersion(*text, PlaylistParser::defaultGroupName(Language::isChinese())))
            return;
        DialogBox::show(150,
                        tr("Detected that the current live streaming source has been updated, do you want to "
                           "reload it?"),
                        {{tr("Yes"), Theme::red, [this] { _refreshChannelLists(); }},
                         {tr("No"), Theme::grey, {}}},
                        0);
    });
}

void TvPlayerPage::_refreshChannelLists()
{
    if (m_lists->applyNewVersion())
        eventBus().fire(ChannelListsChangedEvent{});
}

void TvPlayerPage::keyPressEvent(QKeyEvent *event)
{
    // Keys act on release; presses stop here so that nothing else moves.
    event->accept();
}

void TvPlayerPage::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    if (event->isAutoRepeat())
        return;
    switch (event->key()) {
    case Qt::Key_Up:
        _keyupAction();
        break;
    case Qt::Key_Down:
        _keydownAction();
        break;
    case Qt::Key_Left:
        _switchUrlLeft();
        break;
    case Qt::Key_Right:
        _switchUrlRight();
        break;
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        _showMenuDialog();
        break;
    case Qt::Key_Escape:
        // Escape leaves full screen; outside full screen it is the remote's way back.
        if (window()->isFullScreen())
            leaveFullScreen();
        else
            Navigator::instance().remove(this);
        break;
    default:
        if (const auto action = MediaKeys::actionOf(event->key()))
            mediaKey(*action);
        break;
    }
}

void TvPlayerPage::mediaKey(MediaKeys::Action action)
{
    using A = MediaKeys::Action;
    switch (action) {
    case A::TogglePlayPause:
        if (engine()->isPlaying())
            engine()->pause();
        else
            engine()->play();
        break;
    case A::Play:
        engine()->play();
        break;
    case A::Pause:
        engine()->pause();
        break;
    case A::Stop:
        Navigator::instance().remove(this);
        break;
    case A::Next:
        _keydownAction();
        break;
    case A::Previous:
        _keyupAction();
        break;
    }
}

QString TvPlayerPage::mediaTitle() const
{
    const Channel *channel = m_nav.currentChannel();
    return channel ? channel->name : QString();
}

void TvPlayerPage::onMediaKey(MediaKeys::Action action)
{
    mediaKey(action);
}

void TvPlayerPage::onPlayAreaClicked()
{
    _showMenuDialog();
}

void TvPlayerPage::layoutLayers(const QRect &area)
{
    const auto &u = units();
    const int boxW = u.w(200);
    const int boxH = u.sp(30);
    m_nameBox->setGeometry((area.width() - boxW) / 2, area.height() - u.h(10) - boxH, boxW, boxH);
}

void TvPlayerPage::render()
{
    // Until the first open completes the whole screen is black, title bar included. The view
    // stays shown: the engine draws only into a view whose GL context exists, and it is black
    // until the first frame anyway.
    setChromeShown(m_ready);
    setSpinnerShown(m_ready && m_loading);
    const Channel *channel = m_nav.currentChannel();
    m_nameBox->setName(channel ? channel->name : QString());
    m_nameBox->setVisible(m_ready && m_nameShown && channel);
}
