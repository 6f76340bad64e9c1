#pragma once

#include "atv/Screens.h"
#include "controls/SourceListPage.h"
#include "models/MyChannelList.h"

#include <memory>

class ChannelListStore;
class SettingsStore;

// The channel-list sources screen: lists the user's sources, adds, renames and deletes them,
// and activates one. Opened from the home screen (after an activation it replaces itself by
// the player) or from the channel menu (it announces the new list and closes).
class TvSettingPage final : public SourceListPage {
    Q_OBJECT
public:
    explicit TvSettingPage(TvSourcesOrigin origin, QWidget *parent = nullptr);
    ~TvSettingPage() override;

    const QList<MyChannelList> &sources() const { return m_sources; }

protected:
    void _initAll() override;
    QString sourceName(int index) const override { return m_sources.value(index).name; }
    void addSource() override;
    void activateSource(int index) override { _changeChannelList(m_sources.at(index)); }
    bool renameSource(int index, const QString &name) override;
    bool removeSource(int index) override;

private:
    void _saveMyChannelLists();
    void _changeChannelList(const MyChannelList &source);
    void activateText(const MyChannelList &source, const QString &text);

    TvSourcesOrigin m_origin;
    std::shared_ptr<SettingsStore> m_pref;
    std::unique_ptr<ChannelListStore> m_lists;
    QList<MyChannelList> m_sources;
};
