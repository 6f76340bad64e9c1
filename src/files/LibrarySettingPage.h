#pragma once

#include "controls/SourceListPage.h"
#include "core/SourceStore.h"
#include "models/NetworkFolder.h"

#include <memory>

// The sources of one library area as tiles: add (WebDAV folder, media server, local folder),
// rename and delete by a long press, and choose one as the area's current source, which
// opens in place of this screen (LibrarySourceChoicePage closes with it instead).
class LibrarySettingPage : public SourceListPage {
    Q_OBJECT
public:
    LibrarySettingPage(SourceStore::Area area, QWidget *parent = nullptr);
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
    // The chosen source, already current and with its secret, while this screen is on top.
    virtual void sourceChosen(const NetworkFolder &record);

private:
    void addWebdav();
    void addMediaServer(const QString &kind);
    void addLocalFolder();
    void added(const NetworkFolder &record);
    static QString areaTitle(SourceStore::Area area);

    SourceStore::Area m_area;
    std::unique_ptr<SourceStore> m_store;
    QList<NetworkFolder> m_sources;
};

// The Movies area's sources screen.
class MoviesSettingPage final : public LibrarySettingPage {
    Q_OBJECT
public:
    explicit MoviesSettingPage(QWidget *parent = nullptr)
        : LibrarySettingPage(SourceStore::Area::Movie, parent)
    {
        setObjectName(QStringLiteral("MoviesSettingPage"));
    }
};

// The Music area's sources screen.
class MusicSettingPage final : public LibrarySettingPage {
    Q_OBJECT
public:
    explicit MusicSettingPage(QWidget *parent = nullptr)
        : LibrarySettingPage(SourceStore::Area::Music, parent)
    {
        setObjectName(QStringLiteral("MusicSettingPage"));
    }
};

// An area's sources screen opened to switch the source a browser or a home shows: it closes
// with the source chosen.
class LibrarySourceChoicePage final : public LibrarySettingPage {
    Q_OBJECT
public:
    using ScreenResult = NetworkFolder;

    explicit LibrarySourceChoicePage(SourceStore::Area area, QWidget *parent = nullptr);

protected:
    void sourceChosen(const NetworkFolder &record) override;
};
