#pragma once

#include "controls/Page.h"
#include "models/MyChannelList.h"

#include <memory>

class ChannelListStore;
class IconButton;
class ScrollColumn;
class SettingsStore;
class TitleBar;

// The channel-list sources screen: lists the user's sources, adds, renames and deletes them,
// and activates one. Opened from the home screen (origin "home": after an activation it
// replaces itself by the player) or from the channel menu (origin "menu": it announces the
// new list and closes).
class TvSettingPage final : public Page {
    Q_OBJECT
public:
    explicit TvSettingPage(const QString &origin, QWidget *parent = nullptr);
    ~TvSettingPage() override;

    QWidget *initialFocus() override;
    const QList<MyChannelList> &sources() const { return m_sources; }
    IconButton *addButton() const { return m_add; }

protected:
    void _initAll() override;

private:
    void render();
    void onAdd();
    void showSourceMenu(int index);
    void rename(int index);
    void remove(int index);
    void _saveMyChannelLists();
    void _changeChannelList(const MyChannelList &source);
    void activateText(const MyChannelList &source, const QString &text);

    QString m_origin;
    std::shared_ptr<SettingsStore> m_pref;
    std::unique_ptr<ChannelListStore> m_lists;
    QList<MyChannelList> m_sources;
    bool m_ready = false;
    bool m_activating = false;
    TitleBar *m_titleBar;
    ScrollColumn *m_column;
    IconButton *m_add = nullptr;
};
