/*
 * Plays live TV from the active channel list and plays programmes from its archive. _initAll reads
 * the list into the navigator, where menu index 0 is the row before the groups and list group g is
 * index g+1. It then restores the stored position, wires the engine's signals and opens the
 * current address. Each channel change goes through _changeChannel. A stall timer and engine
 * errors walk a channel's addresses in turn, and an address that played long enough is remembered.
 * m_archive, when set, puts the page in archive playback. render() derives every layer's
 * visibility from m_ready, m_loading, m_nameShown, m_archive and m_typed.
 */
#include "atv/TvPlayerPage.h"

#include "core/ChannelListStore.h"
#include "core/ChannelShortcuts.h"
#include "atv/ArchiveBar.h"
#include "atv/ChannelNameBox.h"
#include "atv/GuideView.h"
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
#include "tool/StepTrace.h"
#include "controls/Theme.h"
#include "controls/Toast.h"
#include "player/VideoView.h"
#include "tool/Units.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {
constexpr int nameShownMs = 3000;
constexpr int delayMs = 100;
constexpr int stallCheckMs = 1000;

// Gives "HH:mm title" in local time, e.g. "20:30 News". A null programme gives an empty line, so a
// missing now or next stays blank.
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
    , m_archiveBar(new ArchiveBar)
    , m_numberWait(new QTimer(this))
    , m_numberBox(new QLabel)
{
    setObjectName(QStringLiteral("TvPlayerPage"));
    addLayer(m_nameBox);
    addLayer(m_archiveBar);
    m_archiveBar->hide();
    connect(m_archiveBar, &ArchiveBar::liveRequested, this, &TvPlayerPage::goLive);
    m_numberBox->setObjectName(QStringLiteral("channelNumber"));
    m_numberBox->setAlignment(Qt::AlignCenter);
    m_numberBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    addLayer(m_numberBox);
    m_numberBox->hide();
    // Each digit restarts this single-shot wait, and its timeout commits the number typed so far.
    m_numberWait->setSingleShot(true);
    m_numberWait->setInterval(numberWaitMs);
    connect(m_numberWait, &QTimer::timeout, this, &TvPlayerPage::commitNumber);
    m_clock.start();
    m_stallCheck->setInterval(stallCheckMs);
    connect(m_stallCheck, &QTimer::timeout, this, &TvPlayerPage::checkStall);
    // Single shot: loadGuide re-arms it each time it takes a guide.
    m_guideRefresh->setSingleShot(true);
    connect(m_guideRefresh, &QTimer::timeout, this, &TvPlayerPage::loadGuide);
    // Starts with everything hidden and the screen black, because m_ready is false until the first
    // open completes.
    render();
}

TvPlayerPage::~TvPlayerPage() = default;

// Rebuilds everything derived from the active list: the menu names, the navigator's groups, the
// address memory, the guide tags, the channel numbers and the shortcuts. The shortcuts are keyed
// by the list's URL, which is empty for a list stored without one. The navigator's groups are set
// first because the memory and the numbers are built from them. Cached guide ids are dropped
// because the channels may differ. Returns whether anything is playable.
bool TvPlayerPage::_fetchChannelData()
{
    m_menuNames = {tr("SwitchLine")};
    const auto groups = m_lists->activeList();
    for (const auto &g : groups)
        m_menuNames << g.name;
    m_nav.setGroups(groups);
    m_memory = std::make_unique<LiveAddressMemory>(*m_store, m_nav.groups());
    m_tags = m_lists->guideTags();
    m_numbers = ChannelNumbers(m_nav.groups(), m_tags);
    const auto urlAndContent = m_lists->urlAndContent();
    m_shortcuts = std::make_unique<ChannelShortcuts>(*m_store, urlAndContent ? urlAndContent->first : QString());
    m_guideIds.clear();
    return m_nav.isPlayable();
}

void TvPlayerPage::_initChannel()
{
    m_nav.restore(m_lists->playingMenuIndex(), m_lists->playingChannelIndex());
    beginChannel();
}

// Starts the channel on the address the memory prefers for it, and records the channel as recently
// played. Without a current channel it does nothing.
void TvPlayerPage::beginChannel()
{
    if (const Channel *channel = m_nav.currentChannel()) {
        m_nav.startAt(m_memory->preferred(*channel));
        m_shortcuts->played(ChannelShortcuts::identityOf(*channel, m_tags));
    }
}

void TvPlayerPage::checkStall()
{
    // Runs every stallCheckMs while live; archive playback is not checked. The timer is stopped
    // here and openCurrent starts it again.
    if (m_archive || !m_stall.stalled(now()))
        return;
    m_stallCheck->stop();
    const Channel *channel = m_nav.currentChannel();
    if (channel && m_nav.fallBack()) {
        m_loading = true;
        // The toast shows the new address 1-based, e.g. "SwitchLine 2/3" on falling back to the
        // second of three addresses.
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
    // The refresh fires when the entry reaches its refresh age, clamped to between 60 s and
    // refreshSecs. An entry 1000 s short of that age fires in 1000 s; one already past it fires in
    // 60 s. Guide ids are cleared because matching depends on the guide.
    const auto take = [this](const GuideCache::Entry &entry) {
        m_guide = entry.guide;
        m_guideIds.clear();
        m_guideRefresh->start(int(qBound<qint64>(60, entry.loadedAt + GuideCache::refreshSecs - QDateTime::currentSecsSinceEpoch(),
                                                 GuideCache::refreshSecs)
                                  * 1000));
        render();
    };
    // A list without guide addresses gets an empty guide, and no refresh is armed.
    if (addresses.isEmpty()) {
        m_guide = std::make_shared<XmltvGuide>();
        m_guideIds.clear();
        return;
    }
    // A fresh cached entry is used at once. Otherwise the guide is loaded, stored in the cache,
    // and the stored entry is taken.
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
    // One tagged channel with a logo is enough to give every channel row a logo slot; the rows
    // without logos show initials.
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

QString TvPlayerPage::guideIdOf(const Channel &channel) const
{
    // The key joins group and name with a unit separator, so group "a" with name "bc" cannot
    // collide with "ab" and "c". An empty id (no match) is cached too, so it is not matched again
    // until the cache is cleared.
    const QString key = channel.group + u'\x1f' + channel.name;
    auto id = m_guideIds.constFind(key);
    if (id == m_guideIds.cend()) {
        const PlaylistIndex::TaggedChannel tags = m_tags.tagsOf(channel.group, channel.name);
        id = m_guideIds.insert(key, m_guide->match(tags.tvgId, tags.tvgName, channel.name));
    }
    return *id;
}

const std::vector<GuideProgramme> &TvPlayerPage::programmesOf(const Channel &channel) const
{
    // The reference points into the guide, or to this static empty list, and holds only while
    // m_guide stays the same.
    static const std::vector<GuideProgramme> none;
    if (m_guide->isEmpty())
        return none;
    const QString id = guideIdOf(channel);
    return id.isEmpty() ? none : m_guide->programmes(id);
}

std::pair<QString, QString> TvPlayerPage::nowNextOf(const Channel &channel) const
{
    if (m_guide->isEmpty())
        return {};
    const QString id = guideIdOf(channel);
    if (id.isEmpty())
        return {};
    const XmltvGuide::NowNext nowNext = m_guide->at(id, QDateTime::currentSecsSinceEpoch());
    return {programmeLine(nowNext.now), programmeLine(nowNext.next)};
}

CatchupAddress::Result TvPlayerPage::archiveOf(const Channel &channel, const GuideProgramme &programme, qint64 at) const
{
    // The archive is built from the channel's first address, as the list gives it.
    return CatchupAddress::build(m_tags.catchupOf(m_tags.tagsOf(channel.group, channel.name)), channel.urls.value(0),
                                 {programme.start, programme.stop, programme.catchupId},
                                 QDateTime::currentSecsSinceEpoch(), at);
}

void TvPlayerPage::showGuide()
{
    if (!m_playable)
        return;
    // Favourites come first and appear again under their own group. current always points at the
    // playing channel's row in the full list, never at its favourites copy.
    QList<GuideView::Row> rows;
    int current = 0;
    const QList<ChannelList> &groups = m_nav.groups();
    // Favourites first, then every channel of the list.
    for (const Channel &channel : favouriteChannels()) {
        for (int g = 0; g < groups.size(); ++g) {
            // A favourite is placed in the group whose name equals its group and that holds the
            // channel. One found in no group is left out.
            const int c = groups[g].name == channel.group ? int(groups[g].channels.indexOf(channel)) : -1;
            if (c >= 0)
                rows.append({channel, g + 1, c, m_numbers.numberOf(g + 1, c)});
        }
    }
    for (int g = 0; g < groups.size(); ++g) {
        for (int c = 0; c < groups[g].channels.size(); ++c) {
            if (g + 1 == m_nav.menuIndex() && c == m_nav.channelIndex())
                current = int(rows.size());
            rows.append({groups[g].channels[c], g + 1, c, m_numbers.numberOf(g + 1, c)});
        }
    }
    const qint64 nowSecs = QDateTime::currentSecsSinceEpoch();
    const XmltvGuide::Window window = XmltvGuide::windowAround(nowSecs);
    GuideView::Sources sources;
    // Every source holds a QPointer, so a guide that outlives the page gets empty answers and
    // plays nothing.
    const QPointer<TvPlayerPage> page(this);
    sources.programmes = [page](const Channel &channel) -> const std::vector<GuideProgramme> & {
        static const std::vector<GuideProgramme> none;
        return page ? page->programmesOf(channel) : none;
    };
    sources.hasArchive = [page](const Channel &channel, const GuideProgramme &programme) {
        if (!page)
            return false;
        const CatchupAddress::Result result = page->archiveOf(channel, programme);
        // A programme that only just began plays live anyway.
        return result.ok() && programme.start < QDateTime::currentSecsSinceEpoch() - 5;
    };
    sources.playLive = [page](int menuIndex, int channelIndex) {
        if (!page)
            return;
        // Choosing the live channel already playing does nothing. Another channel, or any channel
        // while the archive plays, switches to live.
        if (page->m_archive || menuIndex != page->m_nav.menuIndex() || channelIndex != page->m_nav.channelIndex()) {
            if (page->m_nav.select(menuIndex, channelIndex))
                page->_changeChannel();
        }
    };
    sources.playArchive = [page](int menuIndex, int channelIndex, const GuideProgramme &programme) {
        if (page)
            page->playArchive(menuIndex, channelIndex, programme);
    };
    // The window's start is clipped to no earlier than pastSpan before now.
    GuideView::show(rows, current, std::max(window.from, nowSecs - GuideView::pastSpan), window.to, nowSecs, sources);
}

void TvPlayerPage::playArchive(int menuIndex, int channelIndex, const GuideProgramme &programme)
{
    if (!m_playable || !m_nav.select(menuIndex, channelIndex))
        return;
    const Channel *channel = m_nav.currentChannel();
    if (!channel || !archiveOf(*channel, programme).ok()) {
        Toast::show(tr("This programme cannot be played back"));
        return;
    }
    beginChannel();
    m_lists->storePlayingPosition(m_nav.menuIndex(), m_nav.channelIndex());
    const qint64 nowSecs = QDateTime::currentSecsSinceEpoch();
    // A programme still on ends at now, e.g. one from 20:00 to 21:00 chosen at 20:40 gives 2400 s.
    // A programme without a valid stop gets an hour. The length is at least 1 s.
    const qint64 end = programme.stop > programme.start ? std::min(programme.stop, nowSecs) : programme.start + 3600;
    m_archive = Archive{programme, 0, std::max<qint64>(1, end - programme.start)};
    // The time line runs to the programme's end; one still on plays up to now, then goes live.
    m_archiveBar->setProgramme(programme.title, programme.start,
                               programme.stop > programme.start ? programme.stop : programme.start + m_archive->length);
    openArchive(0);
}

// at is seconds into the programme. An address that cannot be built returns to live. The stall
// check is stopped because archive playback is not watched for stalls, and the name box is hidden.
void TvPlayerPage::openArchive(qint64 at)
{
    const Channel *channel = m_nav.currentChannel();
    if (!channel || !m_archive)
        return;
    const CatchupAddress::Result result = archiveOf(*channel, m_archive->programme, at);
    if (!result.ok()) {
        goLive();
        return;
    }
    m_archive->offset = at;
    m_lastPosition.reset();
    m_archiveBar->setPosition(at);
    m_stallCheck->stop();
    m_loading = true;
    m_nameShown = false;
    setMessage({});
    render();
    const MediaEngine::HttpHeaders headers{{QStringLiteral("User-Agent"), userAgent()}};
    emit mediaChanged();
    engine()->stop();
    engine()->open(result.url, headers, std::nullopt, this, [this](MediaEngine::OpenOutcome outcome, const QString &) {
        // Only a failure while still in the archive shows the message; one that arrives after
        // going live is ignored.
        if (outcome == MediaEngine::OpenOutcome::Failed && m_archive) {
            m_loading = false;
            setMessage(tr("The archive could not be played"));
            render();
        }
    });
}

// Left and Right step 30 s in the programme's own time line: forms that start where their
// address says are opened again there, the others seek in the stream.
void TvPlayerPage::seekArchive(int direction)
{
    if (!m_archive)
        return;
    // The target stays within 0 to length-1; at 10 s, a step back gives 0. The stream seek is
    // relative to where the stream started: target 330 with offset 120 seeks to 210 s.
    const qint64 target = std::clamp<qint64>(m_archiveBar->position() + direction * 30, 0, m_archive->length - 1);
    const Channel *channel = m_nav.currentChannel();
    const ChannelCatchup catchup
        = channel ? m_tags.catchupOf(m_tags.tagsOf(channel->group, channel->name)) : ChannelCatchup{};
    if (CatchupAddress::rebuildsOnSeek(catchup.mode)) {
        openArchive(target);
        return;
    }
    m_archiveBar->setPosition(target);
    engine()->seek(double(target - m_archive->offset));
}

void TvPlayerPage::typeDigit(int digit)
{
    if (!m_playable)
        return;
    // Five digits at most: a further one starts again.
    if (m_typed.size() >= 5)
        m_typed.clear();
    m_typed += QString::number(digit);
    m_numberBox->setText(m_typed);
    m_numberWait->start();
    render();
}

void TvPlayerPage::commitNumber()
{
    m_numberWait->stop();
    // The typed text is cleared before the lookup, so the box hides even when no channel matches.
    const QString typed = m_typed;
    m_typed.clear();
    render();
    if (typed.isEmpty())
        return;
    const std::optional<std::pair<int, int>> found = m_numbers.find(typed);
    if (!found) {
        Toast::show(tr("No channel %1").arg(typed));
        return;
    }
    // The channel already playing live is left alone. The same channel while the archive plays
    // goes back to live.
    const bool same = found->first == m_nav.menuIndex() && found->second == m_nav.channelIndex();
    if ((!same || m_archive) && m_nav.select(found->first, found->second))
        _changeChannel();
}

void TvPlayerPage::goLive()
{
    if (!m_archive)
        return;
    m_archive.reset();
    setMessage({});
    _changeChannel();
}

void TvPlayerPage::_initAll()
{
    m_store = Global::instance().pref;
    m_lists = std::make_unique<ChannelListStore>(*m_store);
    setFocus(Qt::OtherFocusReason);
    // On failure m_playable stays false, so every key handler returns early and no engine signal
    // is wired.
    if (!_fetchChannelData()) {
        Toast::show(QStringLiteral("error"));
        return;
    }
    m_playable = true;
    _initChannel();

    connect(engine(), &MediaEngine::errorOccurred, this, [this](const QString &error) {
        // In the archive an error only shows the message. Live, a non-empty error falls back to
        // the channel's next address, if there is one.
        if (m_archive) {
            if (!error.isEmpty()) {
                m_loading = false;
                setMessage(tr("The archive could not be played"));
                render();
            }
            return;
        }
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
        // A repeated position is ignored, so it neither moves the bar nor counts as a new picture
        // for the stall detector.
        if (m_lastPosition == position)
            return;
        m_lastPosition = position;
        if (m_archive) {
            // The stream position counts from where the archive stream opened, so the offset is
            // added to get the time in the programme.
            const qint64 at = m_archive->offset + position.count() / 1000;
            m_archiveBar->setPosition(at);
            // Forms that run on towards live end at the programme's end here.
            if (at >= m_archive->length)
                goLive();
            return;
        }
        m_stall.picture(now());
        // Once per open, an address that has played for goodAfterMs is remembered as the channel's
        // preferred one.
        if (!m_remembered && m_stall.playedFor(LiveAddressMemory::goodAfterMs, now())) {
            m_remembered = true;
            if (const Channel *channel = m_nav.currentChannel())
                m_memory->remember(*channel, m_nav.currentAddress());
        }
    });
    connect(engine(), &MediaEngine::waitingForDataChanged, this,
            [this](bool waiting) { m_stall.waiting(waiting, now()); });
    // A live stream that ends moves on to the next channel after a short delay; archive playback
    // returns to live instead.
    connect(engine(), &MediaEngine::completedChanged, this, [this](bool completed) {
        if (completed && m_archive)
            QTimer::singleShot(delayMs, this, &TvPlayerPage::goLive);
        else if (completed)
            QTimer::singleShot(delayMs, this, &TvPlayerPage::_keydownAction);
    });
    eventBus().on<ChannelListsChangedEvent>(this, [this](const ChannelListsChangedEvent &) {
        QTimer::singleShot(delayMs, this, &TvPlayerPage::_reInit);
    });
    // The view gets the engine before the first open.
    view()->setEngine(engine());
    openCurrent(false);
    _showAndDismissChannelName();
    _checkChannelListUpdate();
    loadGuide();
    setFocus(Qt::OtherFocusReason);
}

// Resets the stall detector, the last position and the remembered and gave-up flags, then restarts
// the stall timer for the new address. Channel changes stop the old stream first; fallbacks and
// line switches do not.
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
    StepTrace::mark("live: open");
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
    // m_loading stays true, so the spinner shows until the engine reports playing. The name box
    // hides after nameShownMs.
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
    StepTrace::mark("live: change channel");
    // Leaving the archive clears its message before the live channel opens.
    if (m_archive) {
        m_archive.reset();
        setMessage({});
    }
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
    if (m_archive) {
        seekArchive(1);
        return;
    }
    m_loading = true;
    showLineSwitch(m_nav.switchAddressRight());
}

void TvPlayerPage::_switchUrlLeft()
{
    if (!m_playable)
        return;
    if (m_archive) {
        seekArchive(-1);
        return;
    }
    m_loading = true;
    showLineSwitch(m_nav.switchAddressLeft());
}

void TvPlayerPage::showLineSwitch(const ChannelNavigator::LineSwitch &s)
{
    render();
    // A channel with a single address gets a "1/1" toast and no reopen.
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
    // Now/next lines are offered only while a guide is loaded, and logo slots only when some
    // channel has a logo.
    if (!m_guide->isEmpty())
        guide = [page = QPointer(this)](const Channel &channel) {
            return page ? page->nowNextOf(channel) : std::pair<QString, QString>();
        };
    Menu::Logo logo;
    if (hasLogos())
        logo = [page = QPointer(this)](const Channel &channel) { return page ? page->logoOf(channel) : QUrl(); };
    const MenuGroups shape = menuGroups();
    const int listGroups = int(m_nav.groups().size());
    // Filled once the menu is up: a favourite toggled in it shows there at once.
    auto shown = std::make_shared<QPointer<Menu>>();
    *shown = Menu::show(shape.names, shape.groups, m_nav.menuIndex() + shape.before, m_nav.channelIndex(),
               [page = QPointer(this), listGroups](int menuIndex, int channelIndex) {
                   if (!page)
                       return;
                   // The groups as the menu shows them now (favourites may have changed).
                   const MenuGroups now = page->menuGroups();
                   // Menu indexes shift by one when a Favourites group stands first: with
                   // favourites, menu index 3 is list group 2. Indexes outside the list's groups
                   // belong to Favourites or Recent, whose channel is played by its group and
                   // name.
                   const int real = menuIndex - now.before;
                   if (real >= 1 && real <= listGroups) {
                       if (page->m_nav.select(real, channelIndex))
                           page->_changeChannel();
                       return;
                   }
                   page->playChannel(now.groups.value(menuIndex - 1).channels.value(channelIndex));
               },
               guide, logo,
               [page = QPointer(this)] {
                   if (page)
                       page->showGuide();
               },
               [page = QPointer(this), shown](const Channel &channel) {
                   if (!page)
                       return QString();
                   const bool added =
                       page->m_shortcuts->toggleFavourite(ChannelShortcuts::identityOf(channel, page->m_tags));
                   if (Menu *menu = *shown) {
                       const MenuGroups now = page->menuGroups();
                       menu->setGroups(now.names, now.groups);
                   }
                   return added ? tr("Added to Favourites") : tr("Removed from Favourites");
               });
}

TvPlayerPage::MenuGroups TvPlayerPage::menuGroups() const
{
    // names keeps "SwitchLine" at 0, so groups[i] pairs with names[i+1]. With list groups A and B,
    // favourites and recents, names become [SwitchLine, Favourites, A, B, Recent] and before is 1.
    MenuGroups shape{m_menuNames, m_nav.groups(), 0};
    const QList<Channel> favourites = favouriteChannels();
    const QList<Channel> recent = recentChannels();
    if (!favourites.isEmpty()) {
        shape.before = 1;
        shape.names.insert(1, tr("Favourites"));
        shape.groups.prepend({tr("Favourites"), favourites});
    }
    if (!recent.isEmpty()) {
        shape.names.append(tr("Recent"));
        shape.groups.append({tr("Recent"), recent});
    }
    return shape;
}

QList<Channel> TvPlayerPage::favouriteChannels() const
{
    // Until the first _fetchChannelData there are no shortcuts, and both lists are empty.
    return m_shortcuts ? ChannelShortcuts::channelsOf(m_shortcuts->favourites(), m_nav.groups(), m_tags) : QList<Channel>();
}

QList<Channel> TvPlayerPage::recentChannels() const
{
    return m_shortcuts ? ChannelShortcuts::channelsOf(m_shortcuts->recent(), m_nav.groups(), m_tags) : QList<Channel>();
}

// Plays the first channel whose group and name match. If none matches, it does nothing.
void TvPlayerPage::playChannel(const Channel &channel)
{
    const QList<ChannelList> &groups = m_nav.groups();
    for (int g = 0; g < groups.size(); ++g) {
        if (groups[g].name != channel.group)
            continue;
        for (int c = 0; c < groups[g].channels.size(); ++c) {
            if (groups[g].channels[c].name == channel.name && m_nav.select(g + 1, c)) {
                _changeChannel();
                return;
            }
        }
    }
}

// Runs after a channel-lists change: it re-reads the list, restores the stored position, reopens
// without stopping first and reloads the guide. On failure the page stops accepting keys.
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
    // Refetches the stored URL. A failed, empty or unchanged reply is ignored. The new text is
    // stored as a pending version, and only when that succeeds is the user asked. Yes applies it
    // and fires the change event, which _reInit handles.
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
    // Auto-repeated releases are ignored, so holding a key acts once.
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
        // Select while a number is typed switches to it at once.
        if (!m_typed.isEmpty())
            commitNumber();
        else
            _showMenuDialog();
        break;
    case Qt::Key_0:
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
    case Qt::Key_6:
    case Qt::Key_7:
    case Qt::Key_8:
    case Qt::Key_9:
        typeDigit(event->key() - Qt::Key_0);
        break;
    case Qt::Key_Info:
    case Qt::Key_Menu:
    case Qt::Key_Guide:
        showGuide();
        break;
    case Qt::Key_Escape:
        // Escape leaves full screen; outside full screen it is the remote's way back. A
        // programme from the archive goes back to live first.
        if (m_archive)
            goLive();
        else if (window()->isFullScreen())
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
    // Stop leaves the page; Next and Previous act like Down and Up.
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
    const int barW = std::min(area.width() - u.w(20), u.w(420));
    const int barH = u.sp(60);
    m_archiveBar->setGeometry((area.width() - barW) / 2, area.height() - u.h(10) - barH, barW, barH);
    m_numberBox->setGeometry(area.width() - u.w(110), u.h(30), u.w(100), u.sp(56));
    // The style sheet is set on each layout because its radius and font size depend on the current
    // units.
    m_numberBox->setStyleSheet(QStringLiteral("QLabel#channelNumber { color: white; background: rgba(20, 20, 20, 204);"
                                              " border-radius: %1px; font-size: %2px; font-weight: bold; }")
                                   .arg(u.sp(10))
                                   .arg(u.sp(40)));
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
    // The name box is hidden during archive playback, where the archive bar takes its place. The
    // number box shows whenever digits are typed, even before the first open completes.
    m_nameBox->setVisible(m_ready && m_nameShown && channel && !m_archive);
    m_archiveBar->setVisible(m_ready && m_archive.has_value());
    m_numberBox->setVisible(!m_typed.isEmpty());
    layoutLayers(playArea()->rect());
}
