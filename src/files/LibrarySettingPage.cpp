#include "files/LibrarySettingPage.h"

#include "controls/DialogBox.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "files/FolderCard.h"
#include "files/Screens.h"
#include "files/SourceOpener.h"
#include "models/EventBus.h"
#include "tool/Global.h"
#include "tool/Units.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

LibrarySettingPage::LibrarySettingPage(SourceStore::Area area, LibraryOrigin origin, QWidget *parent)
    : Page(parent)
    , m_area(area)
    , m_origin(origin)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar({.title = areaTitle(), .showBack = true}, this);
    layout->addWidget(m_titleBar);
    m_list = new FocusList(FocusList::Flow::Grid, this);
    m_list->setObjectName(QStringLiteral("sourceTiles"));
    layout->addWidget(m_list, 1);

    m_header = new QWidget;
    auto *headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_add = new IconButton(Icons::add, m_header);
    m_add->setObjectName(QStringLiteral("addMedia"));
    headerLayout->addWidget(m_add, 0, Qt::AlignHCenter | Qt::AlignBottom);
    connect(m_add, &QAbstractButton::clicked, this, &LibrarySettingPage::showAddDialog);
    m_list->setHeader(m_header, [this] {
        return m_add->sizeHint().height() + units().h(10) + (m_sources.isEmpty() ? units().h(30) : 0);
    });
    m_list->setCellFactory([this](int i) { return new FolderCard(Icons::folder, m_sources.value(i).name.value_or(QString())); });
    m_list->setCellSize([] { return FolderCard::cardSize(); });
    m_list->setSpacing([] { return units().w(10); });
    m_list->setContentMargins([] { return QMargins(units().w(30), 0, units().w(30), units().h(10)); });
    connect(m_list, &FocusList::activated, this, &LibrarySettingPage::choose);
    connect(m_list, &FocusList::longPressed, this, &LibrarySettingPage::showTileMenu);
    units().apply(this, [this] {
        m_add->setGlyphPixelSize(units().sp(40));
        m_add->setLabel(tr("Add Media"), units().sp(12));
    });
    m_titleBar->hide();
    m_list->hide();
}

LibrarySettingPage::~LibrarySettingPage() = default;

QString LibrarySettingPage::areaTitle() const
{
    return m_area == SourceStore::Area::Movie ? tr("Movies") : tr("Music");
}

QWidget *LibrarySettingPage::initialFocus()
{
    return m_add;
}

void LibrarySettingPage::_initAll()
{
    m_store = std::make_unique<SourceStore>(*Global::instance().pref);
    m_sources = m_store->sources(m_area);
    m_titleBar->show();
    m_list->show();
    m_list->reset(int(m_sources.size()));
    m_add->setFocus(Qt::OtherFocusReason);
}

void LibrarySettingPage::showAddDialog()
{
    QList<DialogBox::Button> buttons{{QStringLiteral("Webdav"), {}, [this] { addWebdav(); }}};
    // Media-server accounts are offered once the program has their sign-in screen.
    if (m_area == SourceStore::Area::Movie && Navigator::instance().canOpen<Screen::MediaServerAdd>()) {
        buttons << DialogBox::Button{QStringLiteral("Emby"), {}, [this] { addMediaServer(NetworkFolder::emby); }};
        buttons << DialogBox::Button{QStringLiteral("Jellyfin"), {}, [this] { addMediaServer(NetworkFolder::jellyfin); }};
    }
    buttons << DialogBox::Button{tr("Local Folder"), {}, [this] { addLocalFolder(); }};
    DialogBox::show(150, QString(), buttons);
}

void LibrarySettingPage::addWebdav()
{
    Navigator::instance().open<Screen::WebdavList>(
        [this](const NetworkFolder &source) { added(m_store->addSource(m_area, source)); });
}

void LibrarySettingPage::addMediaServer(const QString &kind)
{
    Navigator::instance().open<Screen::MediaServerAdd>(
        kind, [this](const NetworkFolder &account) { added(m_store->addSource(m_area, account)); });
}

void LibrarySettingPage::addLocalFolder()
{
    Navigator::instance().open<Screen::FolderPicker>([this](const QString &path) {
        if (!path.isEmpty())
            added(m_store->addLocalFolder(m_area, path));
    });
}

void LibrarySettingPage::added(const NetworkFolder &record)
{
    m_sources << record;
    m_list->append();
    m_list->setCurrentIndex(m_list->count() - 1);
}

void LibrarySettingPage::choose(int index)
{
    if (index < 0 || index >= m_sources.size())
        return;
    const NetworkFolder record = m_sources.at(index);
    m_store->setCurrent(m_area, record);
    if (m_origin != LibraryOrigin::Home) {
        if (m_area == SourceStore::Area::Movie)
            eventBus().fire(MovieLineChangeEvent{record});
        else
            eventBus().fire(MusicLineChangeEvent{record});
        Navigator::instance().remove(this);
        return;
    }
    const QString protocol = record.protocol.value_or(QString());
    if (protocol == NetworkFolder::localFolder && !QFileInfo(record.path.value_or(QString())).isDir()) {
        Toast::show(tr("Error, Folder Not Exist"));
        return;
    }
    if (protocol == NetworkFolder::webdav && m_area == SourceStore::Area::Movie)
        Toast::show(record.path.value_or(QString()));
    SourceOpener::open(record, m_area, SourceOpener::Mode::ReplaceTop);
}

void LibrarySettingPage::showTileMenu(int index)
{
    DialogBox::show(150, QString(),
                    {{tr("Rename"), {}, [this, index] { rename(index); }},
                     {tr("Delete"), {}, [this, index] { remove(index); }}});
}

void LibrarySettingPage::rename(int index)
{
    if (index < 0 || index >= m_sources.size())
        return;
    const NetworkFolder record = m_sources.at(index);
    Navigator::instance().open<Screen::SourceRename>(record, [this, index, record](const NetworkFolder &renamed) {
        if (index >= m_sources.size() || !(m_sources.at(index) == record))
            return;
        const QString name = renamed.name.value_or(QString());
        if (m_store->rename(m_area, index, name)) {
            m_sources[index].name = name;
            m_list->change(index);
        }
    });
}

void LibrarySettingPage::remove(int index)
{
    if (index < 0 || index >= m_sources.size() || !m_store->remove(m_area, index))
        return;
    m_sources.removeAt(index);
    m_list->remove(index);
    if (m_sources.isEmpty())
        m_add->setFocus(Qt::OtherFocusReason);
}
