#include "files/WebdavListPage.h"

#include "controls/DialogBox.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/NameRow.h"
#include "controls/Navigator.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "core/WebdavClient.h"
#include "files/Screens.h"
#include "models/BrowseFolder.h"
#include "tool/Global.h"
#include "tool/Units.h"

#include <QTimer>
#include <QVBoxLayout>

WebdavListPage::WebdavListPage(QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("WebdavListPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar({.title = tr("Webdav-Server"), .showBack = true}, this);
    layout->addWidget(m_titleBar);
    m_list = new FocusList(FocusList::Flow::Vertical, this);
    m_list->setObjectName(QStringLiteral("serverList"));
    layout->addWidget(m_list, 1);
    m_header = new QWidget;
    auto *headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_add = new IconButton(Icons::add, m_header);
    m_add->setObjectName(QStringLiteral("addServer"));
    headerLayout->addWidget(m_add, 0, Qt::AlignHCenter | Qt::AlignBottom);
    connect(m_add, &QAbstractButton::clicked, this, &WebdavListPage::onAdd);
    m_list->setHeader(m_header, [this] {
        return m_add->sizeHint().height() + units().h(5) + (m_servers.isEmpty() ? units().h(30) : 0);
    });
    m_list->setCellFactory([this](int i) { return new NameRow(m_servers.value(i).name.value_or(QString())); });
    m_list->setCellSize([] { return QSize(0, units().h(20)); });
    m_list->setSpacing([] { return units().h(5); });
    m_list->setContentMargins([] { return QMargins(units().w(30), 0, units().w(30), units().h(5)); });
    connect(m_list, &FocusList::activated, this, &WebdavListPage::openServer);
    connect(m_list, &FocusList::longPressed, this, &WebdavListPage::showServerMenu);
    units().apply(this, [this] {
        m_add->setGlyphPixelSize(units().sp(28));
        m_add->setLabel(tr("Add Webdav Server"), units().sp(12));
    });
}

WebdavListPage::~WebdavListPage() = default;

QWidget *WebdavListPage::initialFocus()
{
    return m_add;
}

void WebdavListPage::_initAll()
{
    m_store = std::make_unique<SourceStore>(*Global::instance().pref);
    m_servers = m_store->servers();
    m_list->reset(int(m_servers.size()));
    m_add->setFocus(Qt::OtherFocusReason);
    if (m_servers.isEmpty()) {
        QTimer::singleShot(autoAddDelayMs, this, [this] {
            if (Navigator::instance().top() == this && !Navigator::instance().topOverlay())
                onAdd();
        });
    }
}

void WebdavListPage::onAdd()
{
    if (m_servers.size() >= SourceStore::maxServers) {
        Toast::show(tr("Limit 50"));
        return;
    }
    Navigator::instance().open<Screen::WebdavAdd>([this](const NetworkFolder &server) {
        if (!m_store->addServer(server))
            return;
        m_servers << server;
        m_list->append();
        m_list->setCurrentIndex(m_list->count() - 1);
        openServer(m_list->count() - 1);
    });
}

void WebdavListPage::openServer(int index)
{
    if (index < 0 || index >= m_servers.size())
        return;
    const NetworkFolder record = m_servers.at(index);
    WebdavClient client = WebdavClient::forSource(record);
    client.setTimeouts(WebdavClient::pingTimeoutMs);
    client.ping(record.path.value_or(QString()), this, [this, record](WebdavClient::Outcome outcome) {
        if (outcome != WebdavClient::Outcome::Ok) {
            if (outcome == WebdavClient::Outcome::Failed)
                Toast::show(tr("Connect Failed"));
            return;
        }
        if (Navigator::instance().top() != this)
            return;
        const BrowseFolder root{record, record.name.value_or(QString()), record.path.value_or(QString()), QString(), true};
        // A folder chosen on the select pages closes this page with it, as a source of the server.
        Navigator::instance().open<Screen::WebdavSelectFolder>(root, [this, record](const WebdavFolderChoice &chosen) {
            NetworkFolder source = record;
            source.name = chosen.name;
            source.path = chosen.path;
            source.protocol = NetworkFolder::webdav;
            Navigator::instance().finish(this, source);
        });
    });
}

void WebdavListPage::showServerMenu(int index)
{
    DialogBox::show(150, QString(),
                    {{tr("Rename"), {}, [this, index] { rename(index); }},
                     {tr("Delete"), {}, [this, index] { remove(index); }}});
}

void WebdavListPage::rename(int index)
{
    if (index < 0 || index >= m_servers.size())
        return;
    const NetworkFolder record = m_servers.at(index);
    Navigator::instance().open<Screen::SourceRename>(record, [this, index, record](const NetworkFolder &renamed) {
        if (index >= m_servers.size() || !(m_servers.at(index) == record))
            return;
        const QString name = renamed.name.value_or(QString());
        if (m_store->rename(std::nullopt, index, name)) {
            m_servers[index].name = name;
            m_list->change(index);
        }
    });
}

void WebdavListPage::remove(int index)
{
    if (index < 0 || index >= m_servers.size() || !m_store->remove(std::nullopt, index))
        return;
    m_servers.removeAt(index);
    m_list->remove(index);
    if (m_servers.isEmpty())
        m_add->setFocus(Qt::OtherFocusReason);
}
