#pragma once

#include "controls/SourceListPage.h"
#include "core/SourceStore.h"
#include "files/Screens.h"

#include <memory>

// The sources of one library area as tiles: add (WebDAV folder, media server, local folder), rename and delete by a long press, and choose one as the area's current
// source. From the home screen the chosen source opens in place of this screen; from a
// browser's switch button it is announced on the bus and this screen closes.
class LibrarySettingPage : public SourceListPage {
    Q_OBJECT
public:
    LibrarySettingPage(SourceStore::Area area, LibraryOrigin origin, QWidget *parent = nullptr);
    ~LibrarySettingPage() override;

    const QList<NetworkFolder> &sources() const { return m_sources; }

protected:
    void _initAll() override;
    QString sourceName(int index) const override { return m_sources.value(index).name.value_or(QString()); }
    FocusButton *makeCell(int index) override;
    // The add dialog.
    void addSource() override;
    // Chooses the source as the area's current one.
    void activateSource(int index) override;
    bool renameSource(int index, const QString &name) override;
    bool removeSource(int index) override;

private:
    void addWebdav();
    void addMediaServer(const QString &kind);
    void addLocalFolder();
    void added(const NetworkFolder &record);
    // Makes the chosen source the screen's road: told to the page below, or opened.
    void openSource(const NetworkFolder &record);
    static QString areaTitle(SourceStore::Area area);

    SourceStore::Area m_area;
    LibraryOrigin m_origin;
    std::unique_ptr<SourceStore> m_store;
    QList<NetworkFolder> m_sources;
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
