#pragma once

#include "atv/Screens.h"
#include "controls/Page.h"
#include "models/MyChannelList.h"

#include <memory>

class ChannelListStore;
class FocusList;
class IconButton;
class SettingsStore;
class TitleBar;

// The channel-list sources screen: lists the user's sources, adds, renames and deletes them,
// and activates one. Opened from the home screen (after an activation it replaces itself by
// the player) or from the channel menu (it announces the new list and closes).
class TvSettingPage final : public Page {
    Q_OBJECT
public:
    explicit TvSettingPage(TvSourcesOrigin origin, QWidget *parent = nullptr);
    ~TvSettingPage() override;

    QWidget *initialFocus() override;
    const QList<MyChannelList> &sources() const { return m_sources; }
    IconButton *addButton() const { return m_add; }
    FocusList *list() const { return m_list; }

protected:
    void _initAll() override;

private:
    void applyUnits();
    void onAdd();
    void showSourceMenu(int index);
    void rename(int index);
    void remove(int index);
    void _saveMyChannelLists();
    void _changeChannelList(const MyChannelList &source);
    void activateText(const MyChannelList &source, const QString &text);

    TvSourcesOrigin m_origin;
    std::shared_ptr<SettingsStore> m_pref;
    std::unique_ptr<ChannelListStore> m_lists;
    QList<MyChannelList> m_sources;
    bool m_ready = false;
    TitleBar *m_titleBar;
    FocusList *m_list;
    QWidget *m_header;
    IconButton *m_add;
};
