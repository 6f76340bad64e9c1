/*
 * Builds the layout both folder browsers share: a title bar, a list whose rows are made on demand
 * from m_shown, an empty label and a failure panel. A subclass's listing ends in showListing or
 * showFailure; both set m_loaded, and retry clears it before listing again. Choosing a row either
 * opens a sub-folder through the subclass, or asks the origin's play list for a FileChoice and
 * opens the matching player, viewer or installer. On a root page the switch button opens the
 * area's source choice, and the chosen source replaces this page.
 */
#include "files/FolderBrowserPage.h"

#include "controls/FailurePanel.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/Theme.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "files/FileRow.h"
#include "files/Screens.h"
#include "screens/SourceOpener.h"
#include "platform/PackageInstaller.h"
#include "tool/StepTrace.h"
#include "tool/Units.h"

#include <QLabel>
#include <QVBoxLayout>

FolderBrowserPage::FolderBrowserPage(const BrowseFolder &folder, FileKinds::Origin origin, QWidget *parent)
    : Page(parent)
    , m_folder(folder)
    , m_origin(origin)
{
    setObjectName(QStringLiteral("FolderBrowserPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only root pages get a switch button. Elsewhere m_switch stays null, the title bar gets no
    // action, and the font callback below skips it.
    if (m_folder.isRoot) {
        m_switch = new IconButton(Icons::repeat);
        m_switch->setObjectName(QStringLiteral("switchButton"));
        m_switch->setLabelBeside(true);
        connect(m_switch, &QAbstractButton::clicked, this, &FolderBrowserPage::openSwitch);
    }
    m_titleBar = new TitleBar({.title = m_folder.folderName, .showBack = true, .action = m_switch}, this);
    layout->addWidget(m_titleBar);
    m_list = new FocusList(FocusList::Flow::Vertical, this);
    m_list->setObjectName(QStringLiteral("fileList"));
    // Rows are made by index from m_shown, so the list must be reset whenever m_shown changes. The
    // detail text depends on the origin.
    m_list->setCellFactory([this](int i) {
        const FolderEntry &e = m_shown.at(i);
        return new FileRow(e.isFolder, e.name, FileKinds::rowDetail(e, m_origin));
    });
    m_list->setCellSize([] { return QSize(0, FileRow::rowHeight()); });
    m_list->setContentMargins([] { return QMargins(units().w(10), units().h(5), units().w(10), units().h(5)); });
    connect(m_list, &FocusList::activated, this, &FolderBrowserPage::choose);
    layout->addWidget(m_list, 1);
    m_empty = new QLabel(tr("folder is empty"), this);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    layout->addWidget(m_empty, 1);
    m_failure = new FailurePanel(tr("This folder could not be opened"), this);
    connect(m_failure, &FailurePanel::retryRequested, this, &FolderBrowserPage::retry);
    layout->addWidget(m_failure, 1);
    // Until a listing ends, neither the list nor the empty label shows.
    m_list->hide();
    m_empty->hide();
    // The fonts depend on units and are set through units().apply. The empty text is larger for
    // local folders (12) than for servers (10).
    units().apply(this, [this] {
        const auto &u = units();
        m_empty->setFont(Theme::textFont(u.sp(m_origin == FileKinds::Origin::Local ? 12 : 10)));
        if (m_switch) {
            m_switch->setGlyphPixelSize(units().sp(12));
            m_switch->setLabel(tr("SwitchLine"), units().sp(10));
        }
    });
}

QWidget *FolderBrowserPage::initialFocus()
{
    // Retry gets the focus while a failure shows. Otherwise the current row gets it, or row 0 when
    // no row is current. An empty folder leaves the title bar's first button.
    if (!m_failure->isHidden())
        return m_failure->retryButton();
    if (!m_shown.isEmpty())
        return m_list->ensureCell(std::max(0, m_list->currentIndex()));
    return m_titleBar->firstButton();
}

void FolderBrowserPage::_initAll()
{
    startListing();
}

void FolderBrowserPage::showListing(const QList<FolderEntry> &entities)
{
    m_entities = entities;
    // m_entities keeps every entry for building play lists. m_shown is the filtered subset that
    // row indices refer to.
    m_shown = FileKinds::shownEntries(entities, m_folder.type);
    m_loaded = true;
    m_failure->hide();
    m_list->setVisible(!m_shown.isEmpty());
    m_empty->setVisible(m_shown.isEmpty());
    m_list->reset(int(m_shown.size()));
    // Only the top screen moves its current row to 0. showFailure passes the same top-screen test
    // to the panel.
    if (!m_shown.isEmpty() && Navigator::instance().top() == this)
        m_list->setCurrentIndex(0);
    StepTrace::mark("folder: rows set");
}

void FolderBrowserPage::showFailure(const QString &reason)
{
    m_entities.clear();
    m_shown.clear();
    m_loaded = true;
    m_list->reset(0);
    m_list->hide();
    m_empty->hide();
    m_failure->showFailure(reason, Navigator::instance().top() == this);
}

QString FolderBrowserPage::failureReason() const
{
    return m_failure->reason();
}

TextButton *FolderBrowserPage::retryButton() const
{
    return m_failure->retryButton();
}

void FolderBrowserPage::retry()
{
    // The panel stays until the new listing has ended, so the focus keeps a place to be.
    m_loaded = false;
    startListing();
}

void FolderBrowserPage::choose(int index)
{
    // An index outside the shown rows does nothing.
    if (index < 0 || index >= m_shown.size())
        return;
    const FolderEntry entry = m_shown.at(index);
    if (entry.isFolder) {
        // A sub-folder keeps the source and the type and is never a root, so its page has no
        // switch button.
        const BrowseFolder sub{m_folder.source, entry.name, entry.path, m_folder.type, false};
        openSubFolder(sub);
        return;
    }
    const FolderPlayList lists = playList();
    // The play list is built from all entries around the chosen one. The headers are added
    // afterwards, so every player of this browser gets fileHeaders(), which is empty by default.
    FileChoice choice = lists.choose(m_entities, entry, m_folder.type);
    choice.headers = fileHeaders();
    switch (choice.kind) {
    // Installers go to openInstaller. Videos, audio and photos open their screen on top of this
    // page. None does nothing.
    case FileKinds::FileKind::Installer:
        openInstaller(choice);
        return;
    case FileKinds::FileKind::Video:
        Navigator::instance().open<Screen::FileVideoPlayer>(choice);
        return;
    case FileKinds::FileKind::Audio:
        Navigator::instance().open<Screen::AudioPlayer>(choice);
        return;
    case FileKinds::FileKind::Photo:
        Navigator::instance().open<Screen::PhotoViewer>(choice);
        return;
    case FileKinds::FileKind::None:
        return;
    case FileKinds::FileKind::Unsupported:
        // The local browser says so; a server's browser stays silent.
        if (m_origin == FileKinds::Origin::Local)
            Toast::show(QStringLiteral("Not Support"));
        return;
    }
}

void FolderBrowserPage::openInstaller(const FileChoice &choice)
{
    // The desktop has no package installer: a refusal shows nothing.
    if (PackageInstaller::install(choice.location).success)
        Toast::show(tr("Install Success"));
}

void FolderBrowserPage::openSwitch()
{
    auto &nav = Navigator::instance();
    if (m_folder.type == NetworkFolder::movie)
        nav.open<Screen::MoviesSourceChoice>([this](const NetworkFolder &r) { followSwitch(r, SourceStore::Area::Movie); });
    else if (m_folder.type == NetworkFolder::music)
        nav.open<Screen::MusicSourceChoice>([this](const NetworkFolder &r) { followSwitch(r, SourceStore::Area::Music); });
}

void FolderBrowserPage::followSwitch(const NetworkFolder &record, SourceStore::Area area)
{
    // The sources screen has just closed: this page is the top screen, and the new source
    // takes its place.
    if (Navigator::instance().top() != this)
        return;
    SourceOpener::replaceTop(record, area);
}
