/*
 * Browses a folder of a WebDAV server through a WebdavClient built from the folder's source when
 * the page is made. That one client supplies the play-list address, the Basic authorization sent
 * with files and the credentials handed to the install dialog. startListing asks the client for
 * the folder's entries. When the answer comes, it shows them, shows a reason mapped from the HTTP
 * status, or leaves the page if the listing was cancelled.
 */
#include "files/NetworkFilesPage.h"

#include "controls/InstallDialog.h"
#include "controls/LoadingToken.h"
#include "controls/Navigator.h"
#include "files/Screens.h"

#include <memory>

NetworkFilesPage::NetworkFilesPage(const BrowseFolder &folder, QWidget *parent)
    : FolderBrowserPage(folder, FileKinds::Origin::Webdav, parent)
    , m_client(WebdavClient::forSource(folder.source))
{
    setObjectName(QStringLiteral("NetworkFilesPage"));
}

FolderPlayList NetworkFilesPage::playList() const
{
    return FolderPlayList::webdav(m_client.address());
}

QMap<QString, QString> NetworkFilesPage::fileHeaders() const
{
    // The client's credential text is placed unchanged after "Basic " as the single header.
    return {{QStringLiteral("Authorization"), QStringLiteral("Basic ") + m_client.credentialText()}};
}

void NetworkFilesPage::openSubFolder(const BrowseFolder &sub)
{
    Navigator::instance().open<Screen::NetworkFolder>(sub);
}

void NetworkFilesPage::openInstaller(const FileChoice &choice)
{
    InstallDialog::open(choice.location, m_client.credentialText());
}

void NetworkFilesPage::startListing()
{
    // The callback holds a copy of the shared token, so the token lives as long as the callback.
    // The token is given the call that the client returns.
    auto loading = std::make_shared<LoadingToken>();
    loading->own(m_client.list(folder().path, this, [this, loading](const WebdavClient::Listing &listing) {
        // Back while the overlay waits cancels the listing, and leaves the page as Back does.
        if (listing.outcome == WebdavClient::Outcome::Cancelled) {
            // The page pops only while it is still on top, so a late cancel never removes a screen
            // that was opened over it.
            if (Navigator::instance().top() == this)
                Navigator::instance().pop();
            return;
        }
        if (listing.outcome == WebdavClient::Outcome::Ok) {
            showListing(listing.entries);
            return;
        }
        showFailure(reasonOf(listing.status));
    }));
}

// 0 means no answer came at all. 401 and 403 mean the login was refused. 207 is WebDAV's
// Multi-Status, the status of a normal listing, so a failure carrying it means the body could not
// be parsed. Any other status, for example 500, is named: "HTTP status 500".
QString NetworkFilesPage::reasonOf(int status)
{
    if (status == 0)
        return tr("The server could not be reached.");
    if (status == 401 || status == 403)
        return tr("The server refused the user name or password.");
    if (status == 207)
        return tr("The server's answer could not be read.");
    return tr("The server answered with HTTP status %1.").arg(status);
}
