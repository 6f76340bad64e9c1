#pragma once

#include "files/FolderBrowserPage.h"

// A folder of the local file system: its sub-folders and the files that suit the area.
class LocalFilesPage final : public FolderBrowserPage {
    Q_OBJECT
public:
    explicit LocalFilesPage(const BrowseFolder &folder, QWidget *parent = nullptr);

protected:
    void startListing() override;
    FolderPlayList playList() const override { return FolderPlayList::local(); }
    void openSubFolder(const BrowseFolder &sub) override;
};
