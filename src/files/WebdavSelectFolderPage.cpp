/*
 * Lists one folder level of a WebDAV server and lets the user either open a folder or choose it.
 * The constructor builds a title bar and a focus list whose cells come from m_folders, offset by
 * extraRows(), and _initAll fills m_folders from the client's listing before resetting the list.
 * Activation goes to activate(), which either opens a nested page for the subfolder or finishes
 * with a WebdavFolderChoice. A nested page's result callback finishes this page with the same
 * choice, so a choice made deep down climbs back to whoever opened the first page.
 */
#include "files/WebdavSelectFolderPage.h"

#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/LoadingToken.h"
#include "controls/Navigator.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "core/FileKinds.h"
#include "files/SelectFolderRow.h"
#include "tool/Units.h"

#include <QVBoxLayout>

#include <memory>

WebdavSelectFolderPage::WebdavSelectFolderPage(const BrowseFolder &folder, QWidget *parent)
    : Page(parent)
    , m_folder(folder)
    , m_client(WebdavClient::forSource(folder.source))
{
    setObjectName(QStringLiteral("WebdavSelectFolderPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar({.title = m_folder.folderName, .showBack = true}, this);
    layout->addWidget(m_titleBar);
    m_list = new FocusList(FocusList::Flow::Vertical, this);
    m_list->setObjectName(QStringLiteral("folderList"));
    layout->addWidget(m_list, 1);
    // Index i below extraRows() is the "Select Root" row; any other index maps to m_folders[i -
    // extraRows()], so with a root row present cell 1 shows the first folder.
    m_list->setCellFactory([this](int i) {
        if (i < extraRows())
            return new SelectFolderRow(QStringLiteral(". . ."), tr("Select Root"));
        return new SelectFolderRow(m_folders.value(i - extraRows()).name, tr("Select Folder"));
    });
    m_list->setCellSize([] { return QSize(0, units().sp(30)); });
    m_list->setContentMargins([] { return QMargins(units().w(15), units().h(5), units().w(15), units().h(5)); });
    // Right and Left move between a row's name and its button.
    m_list->setKeyHandler([this](int i, int key) {
        // The cast relies on the factory above making only SelectFolderRow cells; a cell that does
        // not exist leaves the key to the list.
        auto *row = static_cast<SelectFolderRow *>(m_list->cellAt(i));
        if (!row)
            return false;
        if (key == Qt::Key_Right && !row->buttonFocused()) {
            row->setButtonFocused(true);
            return true;
        }
        if (key == Qt::Key_Left && row->buttonFocused()) {
            row->setButtonFocused(false);
            return true;
        }
        return false;
    });
    connect(m_list, &FocusList::activated, this, [this](int i) {
        auto *row = static_cast<SelectFolderRow *>(m_list->cellAt(i));
        // The choice counts as made on the button when the button has key focus or was clicked;
        // otherwise activation opens the folder.
        activate(i, row && (row->buttonFocused() || row->clickedButton()));
    });
}

QWidget *WebdavSelectFolderPage::initialFocus()
{
    // With rows, focus goes to the current row, or to row 0 when there is no current index; an
    // empty list falls back to the title bar.
    if (m_list->count() > 0)
        return m_list->ensureCell(std::max(0, m_list->currentIndex()));
    return m_titleBar->firstButton();
}

void WebdavSelectFolderPage::_initAll()
{
    auto loading = std::make_shared<LoadingToken>();
    // The callback holds the token, so it stays alive for as long as the pending listing.
    loading->own(m_client.list(m_folder.path, this, [this, loading](const WebdavClient::Listing &listing) {
        // A cancelled listing closes the page, but only while it is on top, so a page already
        // covered by another is not popped from under it.
        if (listing.outcome == WebdavClient::Outcome::Cancelled) {
            if (Navigator::instance().top() == this)
                Navigator::instance().pop();
            return;
        }
        // A failed listing only shows a toast; the page still goes on with whatever entries came
        // back and is marked loaded, so an empty list is shown.
        if (listing.outcome != WebdavClient::Outcome::Ok)
            Toast::show(QStringLiteral("error"));
        // The folders the browser would show: hidden ones are not offered either.
        for (const FolderEntry &e : listing.entries) {
            if (e.isFolder && !FileKinds::isHidden(e))
                m_folders << e;
        }
        FileKinds::sortListing(m_folders);
        m_loaded = true;
        // extraRows() is read after m_folders is filled, so the root row only appears when at
        // least one folder is listed: three folders on a root page give four rows.
        m_list->reset(int(m_folders.size()) + extraRows());
        // Selection moves to the first row only while this page is on top.
        if (m_list->count() > 0 && Navigator::instance().top() == this)
            m_list->setCurrentIndex(0);
    }));
}

void WebdavSelectFolderPage::activate(int index, bool onButton)
{
    // On the root row only the button does anything: it chooses this page's own path and folder
    // name.
    if (index < extraRows()) {
        if (onButton)
            choose(m_folder.path, m_folder.folderName);
        return;
    }
    const FolderEntry entry = m_folders.value(index - extraRows());
    if (onButton) {
        choose(entry.path, entry.name);
        return;
    }
    // The subfolder page keeps the source and type, and isRoot is false, so it has no root row.
    const BrowseFolder sub{m_folder.source, entry.name, entry.path, m_folder.type, false};
    // A folder chosen further down closes this page with it as well.
    Navigator::instance().open<Screen::WebdavSelectFolder>(
        sub, [this](const ScreenResult &chosen) { Navigator::instance().finish(this, chosen); });
}

void WebdavSelectFolderPage::choose(const QString &path, const QString &name)
{
    Navigator::instance().finish(this, ScreenResult{path, name});
}
