#include "atv/TvPlayerPage.h"

#include "core/ChannelListStore.h"
#include "atv/ChannelNameBox.h"
#include "atv/Menu.h"
#include "core/GuideLoader.h"
#include "core/LiveAddressMemory.h"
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

#include <QDateTime>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int nameShownMs = 3000;
constexpr int delayMs = 100;
constexpr int stallCheckMs = 1000;

QString programmeLine(const GuideProgramme *programme)
{
    if (!programme)
        return {};
    return QDateTime::fromSecsSinceEpoch(programme->start).toString(QStringLiteral("HH:mm")) + u' ' + programme->title;
}
} // namespace

QString TvPlayerPage::userAgent()
{
    return streamUserAgent();
}

TvPlayerPage::TvPlayerPage(GuideCache &guides, QWidget *parent)
    : PlayerPage(MediaEngine::Tuning::LiveTv, parent)
    , m_nameBox(new ChannelNameBox)
    , m_stallCheck(new QTimer(this))
    , m_guides(guides)
    , m_guideRefresh(new QTimer(this))
{
    setObjectName(QStringLiteral("TvPlayerPage"));
    addLayer(m_nameBox);
    m_clock.start();
    m_stallCheck->setInterval(stallCheckMs);
    connect(m_stallCheck, &QTimer::timeout, this, &TvPlayerPage::checkStall);
    m_guideRefresh->setSingleShot(true);
    connect(m_guideRefresh, &QTimer::timeout, this, &TvPlayerPage::loadGuide);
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
    m_memory = std::make_unique<LiveAddressMemory>(*m_store, m_nav.groups());
    m_tags = m_lists->guideTags();
    m_guideIds.clear();
    return m_nav.isPlayable();
}

void TvPlayerPage::_initChannel()
{
    m_nav.restore(m_lists->playingMenuIndex(), m_lists->playingChannelIndex());
    beginChannel();
}

void TvPlayerPage::beginChannel()
{
    if (const Channel *channel = m_nav.currentChannel())
        m_nav.startAt(m_memory->preferred(*channel));
}

void TvPlayerPage::checkStall()
{
    if (!m_stall.stalled(now()))
        return;
    m_stallCheck->stop();
    const Channel *channel = m_nav.currentChannel();
    if (channel && m_nav.fallBack()) {
        m_loading = true;
        Toast::show(tr("SwitchLine")
                    + QStringLiteral(" %1/%2").arg(m_nav.addressIndex() + 1).arg(channel->urls.size()));
        render();
        openCurrent(false);
        return;
    }
    // Every address stalled or failed: the spinner stays, as when the last address fails.
    m_gaveUp = true;
    m_loading = true;
    engine()->stop();
    render();
}

void TvPlayerPage::loadGuide()
{
    const QStringList addresses = m_tags.guideUrls;
    const qint64 nowSecs = QDateTime::currentSecsSinceEpoch();
    const auto take = [this](const GuideCache::Entry &entry) {
        m_guide = entry.guide;
        m_guideIds.clear();
        m_guideRefresh->start(int(qBound<qint64>(60, entry.loadedAt + GuideCache::refreshSecs - QDateTime::currentSecsSinceEpoch(),
                                                 GuideCache::refreshSecs)
                                  * 1000));
        render();
    };
    if (addresses.isEmpty()) {
        m_guide = std::make_shared<XmltvGuide>();
        m_guideIds.clear();
        return;
    }
    if (const auto fresh = m_guides.fresh(addresses, nowSecs)) {
        take(*fresh);
        return;
    }
    GuideLoader::load(addresses, nowSecs, this, [this, addresses, take](const GuideLoader::Result &result) {
        take(m_guides.loaded(addresses, result.guide, QDateTime::currentSecsSinceEpoch()));
    });
}

bool TvPlayerPage::hasLogos() const
{
    for (const PlaylistIndex::TaggedChannel &c : m_tags.channels) {
        if (!c.logo.isEmpty())
            return true;
    }
    return false;
}

QUrl TvPlayerPage::logoOf(const Channel &channel) const
{
    return QUrl(m_tags.logoUrl(m_tags.tagsOf(channel.group, channel.name)));
}

std::pair<QString, QString> TvPlayerPage::nowNextOf(const Channel &channel) const
{
    if (m_guide->isEmpty())
        return {};
    const QString key = channel.group + u'\x1f' + channel.name;
    auto id = m_guideIds.constFind(key);
    if (id == m_guideIds.cend()) {
        const PlaylistIndex::TaggedChannel tags = m_tags.tagsOf(channel.group, channel.name);
        id = m_guideIds.insert(key, m_guide->match(tags.tvgId, tags.tvgName, channel.name));
    }
    if (id->isEmpty())
        return {};
    const XmltvGuide::NowNext nowNext = m_guide->at(*id, QDateTime::currentSecsSinceEpoch());
    return {programmeLine(nowNext.now), programmeLine(nowNext.next)};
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
        m_stall.paused(engine()->isPaused(), now());
        if (playing) {
            m_loading = false;
            render();
        }
    });
    connect(engine(), &MediaEngine::positionChanged, this, [this](std::chrono::milliseconds position) {
        if (m_lastPosition == position)
            return;
        m_lastPosition = position;
        m_stall.picture(now());
        if (!m_remembered && m_stall.playedFor(LiveAddressMemory::goodAfterMs, now())) {
            m_remembered = true;
            if (const Channel *channel = m_nav.currentChannel())
                m_memory->remember(*channel, m_nav.currentAddress());
        }
    });
    connect(engine(), &MediaEngine::waitingForDataChanged, this,
            [this](bool waiting) { m_stall.waiting(waiting, now()); });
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
    loadGuide();
    setFocus(Qt::OtherFocusReason);
}

void TvPlayerPage::openCurrent(bool stopFirst)
{
    if (stopFirst)
        engine()->stop();
    m_stall.restart();
    m_lastPosition.reset();
    m_remembered = false;
    m_gaveUp = false;
    m_stallCheck->start();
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
    beginChannel();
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
    Menu::Guide guide;
    if (!m_guide->isEmpty())
        guide = [page = QPointer(this)](const Channel &channel) {
            return page ? page->nowNextOf(channel) : std::pair<QString, QString>();
        };
    Menu::Logo logo;
    if (hasLogos())
        logo = [page = QPointer(this)](const Channel &channel) { return page ? page->logoOf(channel) : QUrl(); };
    Menu::show(m_menuNames, m_nav.groups(), m_nav.menuIndex(), m_nav.channelIndex(),
               [page = QPointer(this)](int menuIndex, int channelIndex) {
                   if (page && page->m_nav.select(menuIndex, channelIndex))
                       page->_changeChannel();
               },
               guide, logo);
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
    loadGuide();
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
    if (m_lists->applyNewVersion(PlaylistParser::defaultGroupName(Language::isChinese())))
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
    // With the guide the box is wider and holds two more lines.
    const int lines = (m_nameBox->now().isEmpty() ? 0 : 1) + (m_nameBox->next().isEmpty() ? 0 : 1);
    const int boxW = (lines ? u.w(280) : u.w(200)) + (m_nameBox->hasLogoSlot() ? u.w(24) : 0);
    const int boxH = u.sp(30) + lines * u.sp(16) + (lines ? u.sp(6) : 0);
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
    const auto [onNow, onNext] = channel ? nowNextOf(*channel) : std::pair<QString, QString>();
    m_nameBox->setGuide(onNow, onNext);
    if (channel && hasLogos())
        m_nameBox->setLogo(logoOf(*channel));
    else
        m_nameBox->clearLogo();
    m_nameBox->setVisible(m_ready && m_nameShown && channel);
    layoutLayers(playArea()->rect());
}
