#pragma once

#include "core/CatchupAddress.h"
#include "core/ChannelNavigator.h"
#include "core/ChannelNumbers.h"
#include "core/GuideCache.h"
#include "core/MediaKeys.h"
#include "core/PlaylistGuideTags.h"
#include "core/StallWatch.h"
#include "core/XmltvGuide.h"
#include "player/PlayerPage.h"

#include <QElapsedTimer>
#include <QHash>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class ArchiveBar;
class QLabel;
class ChannelListStore;
class ChannelShortcuts;
class LiveAddressMemory;
class ChannelNameBox;
class SettingsStore;

// The live TV player: plays the active channel list full-window, resumes on the channel
// played last, steps channels with Up and Down and addresses with Left and Right, falls back
// to the next address when a stream fails or stalls while playing (and stops once every
// address failed), starts a channel at the address that last played well, shows the list's
// guide (now and next) when zapping and in the channel menu, opens the channel menu with
// Select or a click, and offers to reload a URL list that changed on its server.
class TvPlayerPage final : public PlayerPage {
    Q_OBJECT
public:
    // The guide last loaded is kept in guides, which outlives the page.
    explicit TvPlayerPage(GuideCache &guides, QWidget *parent = nullptr);
    ~TvPlayerPage() override;

    // The one header every open of a live address carries.
    static QString userAgent();

    QWidget *initialFocus() override { return this; }
    QString mediaTitle() const override;

    // Screen state, for tests and the menu.
    const ChannelNavigator &position() const { return m_nav; }
    QStringList menuNames() const { return m_menuNames; }
    bool ready() const { return m_ready; }
    bool loading() const { return m_loading; }
    bool nameShown() const { return m_nameShown; }
    ChannelNameBox *nameBox() const { return m_nameBox; }
    // Every address of the channel failed or stalled: playing stopped until the user moves.
    bool gaveUp() const { return m_gaveUp; }
    // The guide of the active list (empty until loaded, or when the list names none).
    const XmltvGuide &guide() const { return *m_guide; }
    // The programme on now and the next one of a channel, as "hh:mm Title" lines; empty
    // texts where the guide has none.
    std::pair<QString, QString> nowNextOf(const Channel &channel) const;
    // Whether the list names logos, and where a channel's is ("" when it has none).
    bool hasLogos() const;
    QUrl logoOf(const Channel &channel) const;
    // A channel's programmes in the guide, by start (empty when it has none).
    const std::vector<GuideProgramme> &programmesOf(const Channel &channel) const;
    // The archive address of a programme of a channel watched now (at seconds into it), or why
    // there is none.
    CatchupAddress::Result archiveOf(const Channel &channel, const GuideProgramme &programme, qint64 at = 0) const;
    // Plays a programme of the channel at the position from the archive, with its time line.
    void playArchive(int menuIndex, int channelIndex, const GuideProgramme &programme);
    // Whether a programme from the archive plays (not the live stream), and its time line.
    bool playingArchive() const { return m_archive.has_value(); }
    ArchiveBar *archiveBar() const { return m_archiveBar; }
    // Back to the live stream of the channel.
    void goLive();
    // Opens the full-screen guide.
    void showGuide();
    // The channels of the Favourites and Recent groups (most recent first).
    QList<Channel> favouriteChannels() const;
    QList<Channel> recentChannels() const;
    // The channel menu's groups: Favourites first when there are any (before is then 1),
    // Recent after the list's groups.
    struct MenuGroups {
        QStringList names;
        QList<ChannelList> groups;
        int before = 0;
    };
    MenuGroups menuGroups() const;
    // The digits typed so far to pick a channel by number ("" when none), shown large.
    QString typedNumber() const { return m_typed; }
    QLabel *numberBox() const { return m_numberBox; }
    const ChannelNumbers &numbers() const { return m_numbers; }
    // The typed number switches this long after its last digit (or at once with Select).
    static constexpr int numberWaitMs = 1500;

protected:
    void _initAll() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void onPlayAreaClicked() override;
    void onMediaKey(MediaKeys::Action action) override;
    void layoutLayers(const QRect &area) override;

private:
    bool _fetchChannelData();
    void _initChannel();
    void openCurrent(bool stopFirst);
    void _showAndDismissChannelName();
    void _changeChannel();
    void _keydownAction();
    void _keyupAction();
    void _switchUrlRight();
    void _switchUrlLeft();
    void showLineSwitch(const ChannelNavigator::LineSwitch &s);
    void _showMenuDialog();
    // Media keys: play and pause, Stop leaves, Next and Previous step channels.
    void mediaKey(MediaKeys::Action action);
    void _reInit();
    void _checkChannelListUpdate();
    void _refreshChannelLists();
    void render();
    // The channel just became current: it starts at its remembered address.
    void beginChannel();
    void checkStall();
    void loadGuide();
    qint64 now() const { return m_clock.elapsed(); }

    std::shared_ptr<SettingsStore> m_store;
    std::unique_ptr<ChannelListStore> m_lists;
    ChannelNavigator m_nav;
    QStringList m_menuNames;
    bool m_ready = false;
    bool m_loading = true;
    bool m_nameShown = true;
    bool m_playable = false;

    ChannelNameBox *m_nameBox;

    std::unique_ptr<LiveAddressMemory> m_memory;
    StallWatch m_stall;
    QTimer *m_stallCheck;
    QElapsedTimer m_clock;
    std::optional<std::chrono::milliseconds> m_lastPosition;
    bool m_remembered = false;
    bool m_gaveUp = false;

    PlaylistGuideTags m_tags;
    GuideCache &m_guides;
    std::shared_ptr<const XmltvGuide> m_guide = std::make_shared<XmltvGuide>();
    mutable QHash<QString, QString> m_guideIds;   // channel key -> guide channel id
    QTimer *m_guideRefresh;

    // A programme played from the archive; what plays started offset seconds into it.
    struct Archive {
        GuideProgramme programme;
        qint64 offset = 0;
        qint64 length = 0;
    };
    std::optional<Archive> m_archive;
    ArchiveBar *m_archiveBar;
    void openArchive(qint64 at);
    void seekArchive(int direction);
    QString guideIdOf(const Channel &channel) const;

    ChannelNumbers m_numbers;
    QString m_typed;
    QTimer *m_numberWait;
    QLabel *m_numberBox;
    std::unique_ptr<ChannelShortcuts> m_shortcuts;
    // Plays a channel of the list given by group and name.
    void playChannel(const Channel &channel);
    void typeDigit(int digit);
    void commitNumber();
};
