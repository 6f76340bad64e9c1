#pragma once

#include "controls/Page.h"
#include "core/SourceStore.h"

#include <memory>

class FocusList;
class IconButton;
class TitleBar;

// The saved WebDAV servers, up to 50: add, rename and delete them, and pick a folder of one.
// Closes with the chosen folder as a "Webdav" NetworkFolder, or with nothing on Back.
class WebdavListPage final : public Page {
    Q_OBJECT
public:
    using ScreenResult = NetworkFolder;

    explicit WebdavListPage(QWidget *parent = nullptr);
    ~WebdavListPage() override;

    QWidget *initialFocus() override;
    const QList<NetworkFolder> &servers() const { return m_servers; }
    IconButton *addButton() const { return m_add; }
    FocusList *list() const { return m_list; }

    static constexpr int autoAddDelayMs = 500;

protected:
    void _initAll() override;

private:
    void onAdd();
    void openServer(int index);
    void showServerMenu(int index);
    void rename(int index);
    void remove(int index);

    std::unique_ptr<SourceStore> m_store;
    QList<NetworkFolder> m_servers;
    TitleBar *m_titleBar;
    FocusList *m_list;
    QWidget *m_header;
    IconButton *m_add;
};
