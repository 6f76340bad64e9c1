#pragma once

#include "core/ChannelNavigator.h"
#include "core/MediaKeys.h"
#include "player/PlayerPage.h"

#include <memory>

class ChannelListStore;
class ChannelNameBox;
class SettingsStore;

// The live TV player: plays the active channel list full-window, resumes on the channel
// played last, steps channels with Up and Down and addresses with Left and Right, falls back
// to the next address when a stream fails, opens the channel menu with Select or a click,
// and offers to reload a URL list that changed on its server.
class TvPlayerPage final : public PlayerPage {
    Q_OBJECT
public:
    explicit TvPlayerPage(QWidget *parent = nullptr);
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

    std::shared_ptr<SettingsStore> m_store;
    std::unique_ptr<ChannelListStore> m_lists;
    ChannelNavigator m_nav;
    QStringList m_menuNames;
    bool m_ready = false;
    bool m_loading = true;
    bool m_nameShown = true;
    bool m_playable = false;

    ChannelNameBox *m_nameBox;
};
