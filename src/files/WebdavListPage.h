#pragma once

#include "controls/SourceListPage.h"
#include "core/SourceStore.h"

#include <memory>

// The saved WebDAV servers, up to 50: add, rename and delete them, and pick a folder of one.
// Closes with the chosen folder as a "Webdav" NetworkFolder, or with nothing on Back.
class WebdavListPage final : public SourceListPage {
    Q_OBJECT
public:
    using ScreenResult = NetworkFolder;

    explicit WebdavListPage(QWidget *parent = nullptr);
    ~WebdavListPage() override;

    const QList<NetworkFolder> &servers() const { return m_servers; }

    static constexpr int autoAddDelayMs = 500;

protected:
    void _initAll() override;
    QString sourceName(int index) const override { return m_servers.value(index).name.value_or(QString()); }
    void addSource() override;
    void activateSource(int index) override;
    bool renameSource(int index, const QString &name) override;
    bool removeSource(int index) override;

private:
    // Pings the server, then lets the user pick one of its folders.
    void tryServer(const NetworkFolder &record);

    std::unique_ptr<SourceStore> m_store;
    QList<NetworkFolder> m_servers;
};
