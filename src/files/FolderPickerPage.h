#pragma once

#include "controls/Page.h"

class FocusList;
class TitleBar;

// Picks a local folder by remote: the folder's path as title, then "Select This Folder", the
// parent folder ("..") and the sub-folders. Select on a folder opens it in place; Back leaves
// without a choice. Closes with the chosen path as result.
class FolderPickerPage final : public Page {
    Q_OBJECT
public:
    using ScreenResult = QString;

    explicit FolderPickerPage(const QString &start = {}, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    QString folder() const { return m_folder; }
    QStringList subFolders() const { return m_subFolders; }
    FocusList *list() const { return m_list; }

    // Opens a folder in place (also for tests).
    void openFolder(const QString &path);

private:
    void choose(int index);
    bool hasParent() const;

    QString m_folder;
    QStringList m_subFolders;
    TitleBar *m_titleBar;
    FocusList *m_list;
};
