#include "app/MyApp.h"

#include "app/Screens.h"
#include "controls/FocusNavigation.h"
#include "controls/Navigator.h"
#include "controls/SelectHoldGuard.h"
#include "platform/WakeLock.h"
#include "player/MprisService.h"
#include "player/MpvLibrary.h"
#include "player/VideoDrawing.h"
#include "state/TitleBarStateModel.h"
#include "tool/Global.h"
#include "tool/StoreHealth.h"
#include "core/PlaybackReportQueue.h"
#include "core/SourceSecrets.h"
#include "controls/LoadingTokens.h"
#include "controls/Theme.h"
#include "controls/Toast.h"
#include "tool/Units.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QOpenGLWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
MyApp *g_instance = nullptr;
}

MyApp::MyApp(QWidget *parent)
    : QWidget(parent)
    , m_host(new QWidget(this))
    , m_wakeLock(new WakeLock(this))
    , m_reports(new PlaybackReportQueue(this))
{
    g_instance = this;
    setObjectName(QStringLiteral("MyApp"));
    setWindowTitle(QStringLiteral("Tarvix"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setMinimumSize(minimumWidth, minimumHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::screenBackground);
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);
    m_host->setObjectName(QStringLiteral("screenHost"));
    // When the players draw through OpenGL: a window first made without it is replaced by the
    // system when the first video view appears (a flash, and the keyboard focus lost), so the
    // window is made ready for it from the start; the hidden view itself never draws. Drawn in
    // software, the window has no OpenGL at all.
    if (VideoDrawing::current() == VideoDrawing::Path::OpenGL) {
        auto *glReady = new QOpenGLWidget(this);
        glReady->setObjectName(QStringLiteral("glReady"));
        glReady->setFocusPolicy(Qt::NoFocus);
        glReady->hide();
    }
}

MyApp::~MyApp()
{
    Navigator::instance().clear();
    Navigator::instance().setHost(nullptr);
    if (g_instance == this)
        g_instance = nullptr;
}

MyApp *MyApp::instance()
{
    return g_instance;
}

void MyApp::build()
{
    updateDesignSize();
    Global::instance().init();
    Toast::setHost(m_host);
    if (!m_loading)
        m_loading = new LoadingTokens(m_host, this);
    SelectHoldGuard::install();
    // A store that cannot keep changes is told once: at start, over the first screen once
    // the window is up, or when it first happens.
    auto &health = StoreHealth::instance();
    const auto tellCannotSave = [] {
        Toast::show(tr("Settings cannot be saved: changes made now are lost when Tarvix closes."));
    };
    if (!health.canSave())
        QTimer::singleShot(0, this, tellCannotSave);
    else
        connect(&health, &StoreHealth::cannotSave, this, tellCannotSave, Qt::QueuedConnection);
    auto &nav = Navigator::instance();
    nav.setHost(m_host);
    registerScreens(nav, *m_reports, m_guides);
    // Reports on their way when the program ends (a stop sent as a player closed) get a
    // moment to arrive.
    connect(qApp, &QCoreApplication::aboutToQuit, m_reports,
            [reports = m_reports] { reports->flush(PlaybackReportQueue::quitWaitMs); });
    nav.open<Screen::Home>();
    // The media engine's library loads in the background once the first frame is on the
    // window. Loaded earlier, it takes the processor from the first frame and delays it by more
    // than the load itself.
    afterFirstFrame(this, [] { MpvLibrary::preload(); });
    // Whether the desktop's keyring answers is asked once the first frame is up; secrets a
    // store still holds then move into it.
    afterFirstFrame(this, [] {
        if (const auto &store = Global::instance().pref)
            SourceSecrets::instance().start(store->path());
    });
    // The session bus is joined once the first screen is up: without a running bus the
    // system starts one, which would hold up the first frame.
    afterFirstFrame(this, [this] {
        m_wakeLock->setActive(true);
        // The desktop's media controls, on the session bus when there is one.
        new MprisService({.raise = [this] { bringToFront(); }, .quit = [this] { close(); }}, this);
    });
    // A window that is not painted soon (started on a hidden desktop) still gets that work.
    QTimer::singleShot(firstFrameFallbackMs, this, &MyApp::markFirstFrameShown);
}

void MyApp::markFirstFrameShown()
{
    if (m_firstFrameShown)
        return;
    m_firstFrameShown = true;
    emit firstFrameShown();
}

void MyApp::afterFirstFrame(QObject *context, const std::function<void()> &work)
{
    MyApp *root = g_instance;
    if (!root || root->m_firstFrameShown) {
        QTimer::singleShot(0, context, work);
        return;
    }
    auto *once = new QObject(context);
    connect(root, &MyApp::firstFrameShown, once, [once, work] {
        once->deleteLater();
        work();
    }, Qt::QueuedConnection);
}

void MyApp::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MyApp::updateDesignSize()
{
    Units::instance().setWindowSize(width(), height());
    Global::instance().screenWidth = width();
}

void MyApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateDesignSize();
}

void MyApp::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_firstFrameQueued)
        return;
    m_firstFrameQueued = true;
    // A zero timer runs after this paint has been flushed to the window; the work waiting for
    // the first frame is queued behind it in turn.
    QTimer::singleShot(0, this, &MyApp::markFirstFrameShown);
}

void MyApp::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        TitleBarStateModel::instance().setIsFullScreen(isFullScreen());
}

void MyApp::keyPressEvent(QKeyEvent *event)
{
    using FocusNavigation::Direction;
    std::optional<Direction> d;
    switch (event->key()) {
    case Qt::Key_Left: d = Direction::Left; break;
    case Qt::Key_Right: d = Direction::Right; break;
    case Qt::Key_Up: d = Direction::Up; break;
    case Qt::Key_Down: d = Direction::Down; break;
    default: break;
    }
    if (d) {
        FocusNavigation::move(Navigator::instance().focusScope(), *d);
        event->accept();
        return;
    }
    event->accept();
}

void MyApp::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() != Qt::Key_Escape || event->isAutoRepeat())
        return;
    // Escape leaves full screen first.
    if (isFullScreen()) {
        showNormal();
        TitleBarStateModel::instance().setIsFullScreen(false);
        return;
    }
    // Escape is the remote's back key: close the top overlay, or leave the top screen.
    auto &nav = Navigator::instance();
    if (Overlay *o = nav.topOverlay()) {
        if (o->options().dismissible)
            o->close();
        return;
    }
    nav.pop();
}
