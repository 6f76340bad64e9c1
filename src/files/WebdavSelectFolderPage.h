#pragma once

#include "controls/Page.h"
#include "core/FolderEntry.h"
#include "core/WebdavClient.h"
#include "files/Screens.h"
#include "models/BrowseFolder.h"

class FocusList;
class TitleBar;

// Picks a folder of a WebDAV server level by level: a root page offers "Select Root" in an
// extra first row; every folder row opens the folder or, with its button, chooses it. A choice
// closes the page with it; each select page below hands it on and closes too, so the opener
// of the root page receives it. Back closes the page with nothing.
class WebdavSelectFolderPage final : public Page {
    Q_OBJECT
public:
    // The chosen folder: its path on the server and its name.
    using ScreenResult = WebdavFolderChoice;

    explicit WebdavSelectFolderPage(const BrowseFolder &folder, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    bool loaded() const { return m_loaded; }
    const QList<FolderEntry> &folders() const { return m_folders; }
    FocusList *list() const { return m_list; }

protected:
    void _initAll() override;

private:
    void activate(int index, bool onButton);
    void choose(const QString &path, const QString &name);
    int extraRows() const { return m_folder.isRoot && !m_folders.isEmpty() ? 1 : 0; }

    BrowseFolder m_folder;
    WebdavClient m_client;
    QList<FolderEntry> m_folders;
    bool m_loaded = false;
    TitleBar *m_titleBar;
    FocusList *m_list;
};
