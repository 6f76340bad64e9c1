#pragma once

#include "files/FolderBrowserPage.h"
#include "core/WebdavClient.h"

// A folder of a WebDAV server: its sub-folders and the files that suit the area. Files go to
// the players by their URL, with the login as Basic authorization.
class NetworkFilesPage final : public FolderBrowserPage {
    Q_OBJECT
public:
    explicit NetworkFilesPage(const BrowseFolder &folder, QWidget *parent = nullptr);

protected:
    void startListing() override;
    FolderPlayList playList() const override;
    QMap<QString, QString> fileHeaders() const override;
    void openSubFolder(const BrowseFolder &sub) override;
    // A package on the server is downloaded first, in the install dialog.
    void openInstaller(const FileChoice &choice) override;

private:
    // What a failed listing tells the user, by the HTTP status that came (0: none).
    static QString reasonOf(int status);

    WebdavClient m_client;
};
