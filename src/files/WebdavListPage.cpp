/*
 * Lists the saved WebDAV servers and turns the one the user picks into a source. _initAll loads
 * the servers from the store. Adding opens the add form, and once the store accepts the new
 * server, the server is appended and at once activated. Activating fills in the password, pings
 * the server, then opens the folder picker on its root; the folder chosen there closes this page
 * with a webdav source at that path. Rename and remove change the store first and mirror the
 * change in m_servers only when the store succeeds.
 */
#include "files/WebdavListPage.h"

#include "controls/Navigator.h"
#include "controls/Toast.h"
#include "core/SourceSecrets.h"
#include "core/WebdavClient.h"
#include "files/Screens.h"
#include "models/BrowseFolder.h"
#include "tool/Global.h"

#include <QTimer>

WebdavListPage::WebdavListPage(QWidget *parent)
    : SourceListPage({.titleBar = {.title = tr("Webdav-Server"), .showBack = true},
                      .listName = QStringLiteral("serverList"),
                      .addName = QStringLiteral("addServer"),
                      .addLabel = tr("Add Webdav Server"),
                      .addGapH = 5},
                     parent)
{
    setObjectName(QStringLiteral("WebdavListPage"));
}

WebdavListPage::~WebdavListPage() = default;

void WebdavListPage::_initAll()
{
    // m_servers is a copy of the stored list, kept in the same order as the rows, so a row index
    // is a server index.
    m_store = std::make_unique<SourceStore>(*Global::instance().pref);
    m_servers = m_store->servers();
    showSources(int(m_servers.size()));
    if (m_servers.isEmpty()) {
        // With no servers, the add form opens by itself after a delay, but only if this page is
        // still on top and no overlay is shown.
        QTimer::singleShot(autoAddDelayMs, this, [this] {
            if (Navigator::instance().top() == this && !Navigator::instance().topOverlay())
                addSource();
        });
    }
}

void WebdavListPage::addSource()
{
    // The limit is checked before the form opens, so a full list never shows the form.
    if (m_servers.size() >= SourceStore::maxServers) {
        Toast::show(tr("Limit 50"));
        return;
    }
    Navigator::instance().open<Screen::WebdavAdd>([this](const NetworkFolder &server) {
        // A server the store refuses is not added to the list.
        if (!m_store->addServer(server))
            return;
        m_servers << server;
        appendSource();
        // The new server is the last row, at size - 1, and is tried at once.
        activateSource(int(m_servers.size()) - 1);
    });
}

void WebdavListPage::activateSource(int index)
{
    // A server kept in the desktop's keyring is tried once its password has been read.
    SourceSecrets::instance().fill(m_servers.at(index), this, [this](const NetworkFolder &record) {
        // Filling the password may finish later, so the server is tried only if this page is still
        // on top.
        if (Navigator::instance().top() == this)
            tryServer(record);
    });
}

void WebdavListPage::tryServer(const NetworkFolder &record)
{
    WebdavClient client = WebdavClient::forSource(record);
    client.setTimeouts(WebdavClient::pingTimeoutMs);
    client.ping(record.path.value_or(QString()), this, [this, record](WebdavClient::Outcome outcome) {
        if (outcome != WebdavClient::Outcome::Ok) {
            // Only a Failed outcome shows a toast; any other outcome that is not Ok ends silently.
            if (outcome == WebdavClient::Outcome::Failed)
                Toast::show(tr("Connect Failed"));
            return;
        }
        // The ping may answer after the user has moved on, so the picker opens only while this
        // page is on top.
        if (Navigator::instance().top() != this)
            return;
        // The picker's root is built from the record, its name and its saved path.
        const BrowseFolder root{record, record.name.value_or(QString()), record.path.value_or(QString()), QString(), true};
        // A folder chosen on the select pages closes this page with it, as a source of the server.
        Navigator::instance().open<Screen::WebdavSelectFolder>(root, [this, record](const WebdavFolderChoice &chosen) {
            // The source is a copy of the server record with the chosen folder's name and path and
            // the webdav protocol.
            NetworkFolder source = record;
            source.name = chosen.name;
            source.path = chosen.path;
            source.protocol = NetworkFolder::webdav;
            Navigator::instance().finish(this, source);
        });
    });
}

bool WebdavListPage::renameSource(int index, const QString &name)
{
    // m_servers is changed only after the store succeeds, so both keep the same rows.
    if (!m_store->rename(std::nullopt, index, name))
        return false;
    m_servers[index].name = name;
    return true;
}

bool WebdavListPage::removeSource(int index)
{
    // The entry is removed from m_servers only after the store removes it, so later indexes still
    // match the store.
    if (!m_store->remove(std::nullopt, index))
        return false;
    m_servers.removeAt(index);
    return true;
}
