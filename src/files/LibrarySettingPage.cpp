/*
 * Supplies the area-specific part of a source list: the title, the tile cells, the add dialog, and
 * rename, remove and activate through a SourceStore created in _initAll. m_sources mirrors the
 * store's list for the area, and its index is used with the store. Adding goes through another
 * screen, whose result callback appends the new record. Choosing a source makes it current, waits
 * for its secret and, if this page is still on top, hands it to sourceChosen.
 * LibrarySourceChoicePage overrides sourceChosen to close with the record.
 */
#include "files/LibrarySettingPage.h"

#include "controls/DialogBox.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "controls/Toast.h"
#include "files/FolderCard.h"
#include "files/Screens.h"
#include "screens/SourceOpener.h"
#include "core/SourceSecrets.h"
#include "tool/Global.h"
#include "tool/Units.h"

#include <QFileInfo>

LibrarySettingPage::LibrarySettingPage(SourceStore::Area area, QWidget *parent)
    : SourceListPage({.titleBar = {.title = areaTitle(area), .showBack = true},
                      .flow = FocusList::Flow::Grid,
                      .listName = QStringLiteral("sourceTiles"),
                      .addName = QStringLiteral("addMedia"),
                      .addLabel = tr("Add Media"),
                      .addGlyphSp = 40,
                      .addGapH = 10,
                      .cellSize = [] { return FolderCard::cardSize(); },
                      .spacing = [] { return units().w(10); },
                      .margins = [] { return QMargins(units().w(30), 0, units().w(30), units().h(10)); }},
                     parent)
    , m_area(area)
{
}

LibrarySettingPage::~LibrarySettingPage() = default;

QString LibrarySettingPage::areaTitle(SourceStore::Area area)
{
    return area == SourceStore::Area::Movie ? tr("Movies") : tr("Music");
}

void LibrarySettingPage::_initAll()
{
    // The store needs the preferences from Global and is created here, not in the constructor. The
    // methods below dereference it, so they assume _initAll has run.
    m_store = std::make_unique<SourceStore>(*Global::instance().pref);
    m_sources = m_store->sources(m_area);
    showSources(int(m_sources.size()));
}

FocusButton *LibrarySettingPage::makeCell(int index)
{
    // Every kind of source shows as a folder.
    return new FolderCard(Icons::folder, sourceName(index));
}

void LibrarySettingPage::addSource()
{
    // WebDAV is always first and Local Folder last. The media-server buttons come between them
    // only when the navigator can open their screen.
    QList<DialogBox::Button> buttons{{QStringLiteral("Webdav"), {}, [this] { addWebdav(); }}};
    // Media-server accounts are offered once the program has their sign-in screen; in Music
    // they open the music preview.
    if (Navigator::instance().canOpen<Screen::MediaServerAdd>()) {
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
        // An empty path adds nothing.
        if (!path.isEmpty())
            added(m_store->addLocalFolder(m_area, path));
    });
}

void LibrarySettingPage::added(const NetworkFolder &record)
{
    m_sources << record;
    // The record goes at the end of m_sources, and appendSource adds one tile for it.
    appendSource();
}

void LibrarySettingPage::activateSource(int index)
{
    m_store->setCurrent(m_area, m_sources.at(index));
    // A source kept in the desktop's keyring goes on once its secret has been read.
    SourceSecrets::instance().fill(m_sources.at(index), this, [this](const NetworkFolder &record) {
        // The secret may come after the user has moved on. Then nothing opens, although the source
        // was already made current.
        if (Navigator::instance().top() == this)
            sourceChosen(record);
    });
}

void LibrarySettingPage::sourceChosen(const NetworkFolder &record)
{
    const QString protocol = record.protocol.value_or(QString());
    // A local source whose folder no longer exists is refused with a toast. setCurrent has already
    // run, so it stays the current source.
    if (protocol == NetworkFolder::localFolder && !QFileInfo(record.path.value_or(QString())).isDir()) {
        Toast::show(tr("Error, Folder Not Exist"));
        return;
    }
    // For WebDAV in the Movies area, the path shows as a toast before the source opens.
    if (protocol == NetworkFolder::webdav && m_area == SourceStore::Area::Movie)
        Toast::show(record.path.value_or(QString()));
    SourceOpener::replaceTop(record, m_area);
}

bool LibrarySettingPage::renameSource(int index, const QString &name)
{
    if (!m_store->rename(m_area, index, name))
        return false;
    // m_sources changes only when the store accepted the rename, so it stays aligned with the
    // store's list.
    m_sources[index].name = name;
    return true;
}

bool LibrarySettingPage::removeSource(int index)
{
    if (!m_store->remove(m_area, index))
        return false;
    // As with rename, the tile's entry is removed only after the store has removed its own.
    m_sources.removeAt(index);
    return true;
}

LibrarySourceChoicePage::LibrarySourceChoicePage(SourceStore::Area area, QWidget *parent)
    : LibrarySettingPage(area, parent)
{
    setObjectName(area == SourceStore::Area::Movie ? QStringLiteral("MoviesSettingPage")
                                                   : QStringLiteral("MusicSettingPage"));
}

void LibrarySourceChoicePage::sourceChosen(const NetworkFolder &record)
{
    // Closes with the record as the screen's result, instead of opening it in place.
    Navigator::instance().finish(this, record);
}
