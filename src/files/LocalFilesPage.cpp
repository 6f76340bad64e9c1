/*
 * Lists a local folder for the shared folder-browser page. The folder is read on the next turn of
 * the event loop, and its entries go to showListing, or a failure text chosen by the kind of
 * failure goes to showFailure; sub-folders open as further local-folder screens.
 */
#include "files/LocalFilesPage.h"

#include "controls/Navigator.h"
#include "core/LocalFolder.h"
#include "files/Screens.h"

#include <QTimer>

LocalFilesPage::LocalFilesPage(const BrowseFolder &folder, QWidget *parent)
    : FolderBrowserPage(folder, FileKinds::Origin::Local, parent)
{
    setObjectName(QStringLiteral("LocalFilesPage"));
}

void LocalFilesPage::openSubFolder(const BrowseFolder &sub)
{
    Navigator::instance().open<Screen::LocalFolder>(sub);
}

void LocalFilesPage::startListing()
{
    // After the page has shown itself; a local listing is quick even for thousands of entries.
    QTimer::singleShot(0, this, [this] {
        const LocalFolder::Listing listing = LocalFolder::list(folder().path);
        if (listing.ok) {
            showListing(listing.entries);
            return;
        }
        // Only Unreadable gets the "may not be read" text; every other failure is reported as the
        // folder being gone.
        showFailure(listing.failure == LocalFolder::Failure::Unreadable ? tr("This folder may not be read.")
                                                                        : tr("This folder no longer exists."));
    });
}
