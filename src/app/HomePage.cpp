/*
 * Builds the home screen and sends each tile's click to the screen that HomeRouter picks from the
 * stored settings. Routes to a network folder or media home first wait for the source's secret,
 * and the answer is dropped if another screen is on top by then. openFilled and follow then turn
 * the route into a Navigator screen. Alongside, an update check runs after the first frame and on
 * every return to this page, posting to the backend and showing either a toast or a download
 * dialog whose buttons depend on whether the update is forced.
 */
#include "app/HomePage.h"

#include "app/MyApp.h"

#include "app/HomeTile.h"
#include "atv/Screens.h"
#include "controls/Navigator.h"
#include "controls/TitleBar.h"
#include "controls/Icons.h"
#include "controls/DialogBox.h"
#include "controls/Theme.h"
#include "controls/TextButton.h"
#include "controls/Toast.h"
#include "core/SourceSecrets.h"
#include "core/UpdateCheck.h"
#include "platform/WebBrowser.h"
#include "tool/BuildSettings.h"
#include "tool/PackageInfo.h"
#include "tool/Request.h"
#include "tool/StoreKeys.h"
#include "screens/Screens.h"
#include "tool/Global.h"
#include "tool/SettingsStore.h"
#include "tool/Units.h"

#include <QDateTime>
#include <QPointer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

HomePage::HomePage(QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("HomePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar({.title = QStringLiteral("Tarvix")}, this);
    layout->addWidget(m_titleBar);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    m_tv = new HomeTile(Icons::tv, tr("TV"), this);
    m_tv->setObjectName(QStringLiteral("tvTile"));
    m_movies = new HomeTile(Icons::movie, tr("Movies"), this);
    m_movies->setObjectName(QStringLiteral("moviesTile"));
    m_music = new HomeTile(Icons::musicVideo, tr("Music"), this);
    m_music->setObjectName(QStringLiteral("musicTile"));
    for (auto *tile : {m_tv, m_movies, m_music}) {
        row->addWidget(tile);
        auto *gap = new QWidget(this);
        // Gaps let mouse events through to the page, so a click between tiles reaches no tile.
        gap->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_gaps << gap;
        row->addWidget(gap);
    }
    row->addStretch(1);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);

    connect(m_tv, &QAbstractButton::clicked, this, &HomePage::openTv);
    connect(m_movies, &QAbstractButton::clicked, this, &HomePage::openMovies);
    connect(m_music, &QAbstractButton::clicked, this, &HomePage::openMusic);
    connect(&units(), &Units::changed, this, &HomePage::applyUnits);
    // Run once here so the gaps have a width before the first layout; later scale changes arrive
    // through Units::changed.
    applyUnits();
}

QWidget *HomePage::initialFocus()
{
    return m_tv;
}

void HomePage::_initAll()
{
    // Until this runs m_store is empty, so tile clicks and _checkUpdate return without doing
    // anything.
    m_store = Global::instance().pref;
    // The first check waits for the first frame: its secure connection loads and reads the
    // system's certificates.
    MyApp::afterFirstFrame(this, [this] { _checkUpdate(); });
}

void HomePage::_reshown()
{
    // The home screen lives for the whole run: coming back to it after a day checks again.
    _checkUpdate();
}

void HomePage::_checkUpdate()
{
    // Nothing is stored when it returns here, so the check is still owed once a store and a
    // backend exist.
    if (!m_store || !Request::hasBackend())
        return;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // UpdateCheck::isDue decides from the stored time of the last check and now whether another is
    // owed.
    if (!UpdateCheck::isDue(m_store->integer(StoreKeys::check), now))
        return;
    _checkWindowsUpdate2();
    // Stored before any reply: a failed check waits for the next day too.
    m_store->setInteger(StoreKeys::check, now);
}

void HomePage::_checkWindowsUpdate2()
{
    Request::postWithSession(UpdateCheck::path, UpdateCheck::params(getPackageNumber()), this,
                             [this](const std::optional<QJsonObject> &reply) {
                                 // Any verdict other than Message or Offer shows nothing.
                                 const UpdateCheck::Verdict verdict = UpdateCheck::readReply(reply);
                                 if (verdict.kind == UpdateCheck::Verdict::Kind::Message)
                                     Toast::show(verdict.message);
                                 else if (verdict.kind == UpdateCheck::Verdict::Kind::Offer)
                                     _showWindowsUpdateDialog(verdict.forced);
                             });
}

void HomePage::_showWindowsUpdateDialog(bool forced)
{
    const DialogBox::Look look{.messageColor = Theme::focusBlue, .messageSp = 12, .buttonSp = 10, .gapH = 10,
                               .buttonWidthW = 130};
    // The Download handler is built before show returns the dialog, so it reads it through this
    // shared holder; the QPointer inside turns null if the dialog is destroyed.
    auto box = std::make_shared<QPointer<DialogBox>>();
    QList<DialogBox::Button> buttons{{tr("Download"), Theme::tileBackground,
                                      [this, box, forced] { openDownloadPage(*box, forced); }, false}};
    // Cancel, with an empty action, is only offered for an update that is not forced.
    if (!forced)
        buttons.append({tr("Cancel"), Theme::tileBackground, {}});
    // A forced update leaves no way past it but Download: Back and a click beside it do nothing.
    *box = DialogBox::show(150, look, tr("Tarvix has released a new version. Download And install now?"), buttons, 0,
                           !forced);
    (*box)->setObjectName(QStringLiteral("updateDialog"));
}

void HomePage::openDownloadPage(DialogBox *dialog, bool forced)
{
    const QUrl page(BuildSettings::instance().downloadPage);
    // The browser answers later, and by then the dialog may be gone; the guarded pointer is then
    // null and the answer is dropped.
    QPointer<DialogBox> box(dialog);
    WebBrowser::open(page, this, [this, box, page, forced](bool opened) {
        if (!box)
            return;
        if (opened) {
            // The dialog is closed through the overlay that holds it, when its parent is one.
            if (auto *overlay = qobject_cast<Overlay *>(box->parentWidget()))
                overlay->close();
            return;
        }
        // The same dialog is reused on failure: Retry calls this function again with the same box,
        // so repeated failures replace its content instead of stacking dialogs.
        QList<DialogBox::Button> buttons{{tr("Retry"), Theme::tileBackground,
                                          [this, box, forced] { openDownloadPage(box, forced); }, false}};
        if (!forced)
            buttons.append({tr("Cancel"), Theme::tileBackground, {}});
        box->setContent(tr("No web browser could be opened. Download the new version from:") + u'\n'
                            + page.toString(),
                        nullptr, buttons);
        // Focus moves to Retry, the first button, so the remote lands on it after the content
        // changes.
        box->buttons().constFirst()->setFocus(Qt::OtherFocusReason);
    });
}

void HomePage::applyUnits()
{
    for (auto *gap : std::as_const(m_gaps))
        gap->setFixedWidth(units().w(30));
}

void HomePage::openTv()
{
    // The route is read from the store at click time, so a source changed on another screen is
    // used on the next click.
    if (m_store)
        open(HomeRouter::tv(*m_store));
}

void HomePage::openMovies()
{
    if (m_store)
        open(HomeRouter::movies(*m_store));
}

void HomePage::openMusic()
{
    if (m_store)
        open(HomeRouter::music(*m_store));
}

void HomePage::open(const HomeRoute &route)
{
    // A source kept in the desktop's keyring opens once its secret has been read.
    if (route.target == HomeRoute::Target::NetworkFolder || route.target == HomeRoute::Target::MovieHome) {
        // The source handed back by the secrets lookup replaces the route's own; it is dropped if
        // this page is no longer on top.
        SourceSecrets::instance().fill(route.source, this, [this, route](const NetworkFolder &source) {
            if (Navigator::instance().top() != this)
                return;
            HomeRoute filled = route;
            filled.source = source;
            openFilled(filled);
        });
        return;
    }
    openFilled(route);
}

void HomePage::openFilled(const HomeRoute &route)
{
    // LocalFolder goes through a deferred existence test; TvPlayer and the settings targets reach
    // follow through the default branch.
    switch (route.target) {
    case HomeRoute::Target::LocalFolder:
        _openLocalFolder(route.source);
        return;
    case HomeRoute::Target::NetworkFolder:
        _openNetworkFolder(route.source);
        return;
    case HomeRoute::Target::MovieHome:
        _openMovieHome(route.source);
        return;
    case HomeRoute::Target::MusicHome:
        _openMusicHome();
        return;
    default:
        follow(route);
    }
}

void HomePage::follow(const HomeRoute &route)
{
    auto &nav = Navigator::instance();
    switch (route.target) {
    case HomeRoute::Target::TvPlayer:
        nav.open<Screen::TvPlayer>();
        return;
    case HomeRoute::Target::TvSettings:
        nav.open<Screen::TvSources>();
        return;
    case HomeRoute::Target::MoviesSettings:
        nav.open<Screen::MoviesSources>();
        return;
    case HomeRoute::Target::MusicSettings:
        nav.open<Screen::MusicSources>();
        return;
    case HomeRoute::Target::MovieHome:
        nav.open<Screen::MovieHome>(route.source);
        return;
    case HomeRoute::Target::MusicHome:
        nav.open<Screen::MusicHome>();
        return;
    case HomeRoute::Target::NetworkFolder:
        nav.open<Screen::NetworkFolder>(BrowseFolder::root(route.source));
        return;
    case HomeRoute::Target::LocalFolder:
        nav.open<Screen::LocalFolder>(BrowseFolder::root(route.source));
        return;
    }
}

void HomePage::_openLocalFolder(const NetworkFolder &source)
{
    // The test runs from a zero timer after the click returns; if another screen was opened
    // meanwhile the result is dropped.
    QTimer::singleShot(0, this, [this, source] {
        if (Navigator::instance().top() != this)
            return;
        // A source with no path counts as a missing folder.
        const bool exists = QFileInfo(source.path.value_or(QString())).isDir();
        // A missing folder whose type is neither Movie nor Music gives nullopt, and nothing opens.
        std::optional<HomeRoute> route = exists ? std::optional<HomeRoute>(HomeRoute{HomeRoute::Target::LocalFolder, source})
                                                : HomeRouter::missingLocalFolder(source);
        if (route)
            follow(*route);
    });
}

void HomePage::_openNetworkFolder(const NetworkFolder &source)
{
    follow({HomeRoute::Target::NetworkFolder, source});
}

void HomePage::_openMovieHome(const NetworkFolder &source)
{
    follow({HomeRoute::Target::MovieHome, source});
}

void HomePage::_openMusicHome()
{
    follow({HomeRoute::Target::MusicHome, {}});
}
