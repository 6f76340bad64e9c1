#pragma once

#include "controls/FailurePanel.h"
#include "controls/Page.h"
#include "core/FileKinds.h"
#include "core/FolderEntry.h"
#include "core/FolderPlayList.h"
#include "core/SourceStore.h"
#include "models/BrowseFolder.h"

class FocusList;
class IconButton;
class QLabel;
class TextButton;
class TitleBar;

// What the local and the WebDAV folder browsers share: the title bar (with the switch button
// on a source's root page), the rows of the shown entries, "folder is empty", a failed
// listing with its reason and a Retry button, choosing a folder (a page of the same kind on
// top) or a file (its player or viewer with the play list of its kind), and on a root page
// following a switch of the area's source by replacing itself. Subclasses list the folder and
// hand the entries to showListing(), or the reason of a failure to showFailure().
class FolderBrowserPage : public Page {
    Q_OBJECT
public:
    FolderBrowserPage(const BrowseFolder &folder, FileKinds::Origin origin, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    const BrowseFolder &folder() const { return m_folder; }
    bool loaded() const { return m_loaded; }
    const QList<FolderEntry> &entities() const { return m_entities; }
    const QList<FolderEntry> &shown() const { return m_shown; }
    FocusList *list() const { return m_list; }
    TitleBar *titleBar() const { return m_titleBar; }
    IconButton *switchButton() const { return m_switch; }
    // Shown in place of the list when the listing failed; holds the reason and Retry.
    FailurePanel *failurePanel() const { return m_failure; }
    QString failureReason() const;
    TextButton *retryButton() const;

protected:
    void _initAll() override;
    // Starts listing the folder; ends in showListing().
    virtual void startListing() = 0;
    // The play lists of this browser's origin.
    virtual FolderPlayList playList() const = 0;
    // HTTP headers that players need for this browser's files (none for local files).
    virtual QMap<QString, QString> fileHeaders() const { return {}; }
    // Opens the page of a sub-folder on top.
    virtual void openSubFolder(const BrowseFolder &sub) = 0;
    // An installation package was chosen: by default it goes to the package installer.
    virtual void openInstaller(const FileChoice &choice);
    // All entries of the folder (hidden ones included); shows those the area shows.
    void showListing(const QList<FolderEntry> &entities);
    // The listing failed: the reason and Retry in place of the list (no toast: it would
    // cover them); Retry lists again.
    void showFailure(const QString &reason);

private:
    void choose(int index);
    void retry();
    void openSwitch();
    void followSwitch(const NetworkFolder &record, SourceStore::Area area);

    BrowseFolder m_folder;
    FileKinds::Origin m_origin;
    QList<FolderEntry> m_entities;
    QList<FolderEntry> m_shown;
    bool m_loaded = false;
    TitleBar *m_titleBar;
    IconButton *m_switch = nullptr;
    FocusList *m_list;
    QLabel *m_empty;
    FailurePanel *m_failure;
};
