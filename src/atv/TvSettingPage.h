#pragma once

#include "atv/Screens.h"
#include "controls/SourceListPage.h"
#include "models/MyChannelList.h"

#include <memory>

class ChannelListStore;
class SettingsStore;

// The channel-list sources screen: lists the user's sources, adds, renames and deletes them,
// and activates one, after which it replaces itself by the player (TvSourceChoicePage closes
// with the list instead).
class TvSettingPage : public SourceListPage {
    Q_OBJECT
public:
    explicit TvSettingPage(QWidget *parent = nullptr);
    ~TvSettingPage() override;

    const QList<MyChannelList> &sources() const { return m_sources; }

protected:
    void _initAll() override;
    QString sourceName(int index) const override { return m_sources.value(index).name; }
    void addSource() override;
    void activateSource(int index) override { _changeChannelList(m_sources.at(index)); }
    bool renameSource(int index, const QString &name) override;
    bool removeSource(int index) override;
    // The list is now the active one in the store.
    virtual void activated(const MyChannelList &source);

private:
    void _saveMyChannelLists();
    void _changeChannelList(const MyChannelList &source);
    void activateText(const MyChannelList &source, const QString &text);

    std::shared_ptr<SettingsStore> m_pref;
    std::unique_ptr<ChannelListStore> m_lists;
    QList<MyChannelList> m_sources;
};

// The channel-list sources screen opened from the channel menu: it closes with the list
// activated.
class TvSourceChoicePage final : public TvSettingPage {
    Q_OBJECT
public:
    using ScreenResult = MyChannelList;

    using TvSettingPage::TvSettingPage;

protected:
    void activated(const MyChannelList &source) override;
};
