#pragma once

#include "controls/Page.h"
#include "core/SourceStore.h"
#include "files/Screens.h"

#include <memory>

class FocusList;
class IconButton;
class TitleBar;

// The sources of one library area as tiles: add (WebDAV folder, media server for Movies,
// local folder), rename and delete by a long press, and choose one as the area's current
// source. From the home screen the chosen source opens in place of this screen; from a
// browser's switch button it is announced on the bus and this screen closes.
class LibrarySettingPage : public Page {
    Q_OBJECT
public:
    LibrarySettingPage(SourceStore::Area area, LibraryOrigin origin, QWidget *parent = nullptr);
    ~LibrarySettingPage() override;

    QWidget *initialFocus() override;
    const QList<NetworkFolder> &sources() const { return m_sources; }
    IconButton *addButton() const { return m_add; }
    FocusList *list() const { return m_list; }

protected:
    void _initAll() override;

private:
    void showAddDialog();
    void addWebdav();
    void addMediaServer(const QString &kind);
    void addLocalFolder();
    void added(const NetworkFolder &record);
    void choose(int index);
    void showTileMenu(int index);
    void rename(int index);
    void remove(int index);
    QString areaTitle() const;

    SourceStore::Area m_area;
    LibraryOrigin m_origin;
    std::unique_ptr<SourceStore> m_store;
    QList<NetworkFolder> m_sources;
    TitleBar *m_titleBar;
    FocusList *m_list;
    QWidget *m_header;
    IconButton *m_add;
};

// The Movies area's sources screen.
class MoviesSettingPage final : public LibrarySettingPage {
    Q_OBJECT
public:
    explicit MoviesSettingPage(LibraryOrigin origin, QWidget *parent = nullptr)
        : LibrarySettingPage(SourceStore::Area::Movie, origin, parent)
    {
        setObjectName(QStringLiteral("MoviesSettingPage"));
    }
};

// The Music area's sources screen.
class MusicSettingPage final : public LibrarySettingPage {
    Q_OBJECT
public:
    explicit MusicSettingPage(LibraryOrigin origin, QWidget *parent = nullptr)
        : LibrarySettingPage(SourceStore::Area::Music, origin, parent)
    {
        setObjectName(QStringLiteral("MusicSettingPage"));
    }
};
