#include "app/Startup.h"

#include "app/FileArgument.h"
#include "app/MyApp.h"
#include "app/SingleInstance.h"
#include "controls/ImageCache.h"
#include "player/MpvLibrary.h"
#include "player/VideoDrawing.h"
#include "state/TitleBarStateModel.h"
#include "tool/Global.h"
#include "tool/Language.h"
#include "tool/PackageInfo.h"
#include "tool/StoreKeys.h"
#include "controls/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>

namespace Startup {

namespace {

// Run as `tarvix --probe-opengl`, the program only prints the system's OpenGL renderer.
constexpr char probeOption[] = "--probe-opengl";
// The probe runs this long after the window is up, out of the way of the first screen.
constexpr int probeDelayMs = 3000;
constexpr int probeTimeoutMs = 15000;

int runProbe(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    std::printf("%s\n", VideoDrawing::probeRenderer().toUtf8().constData());
    return 0;
}

// The renderer the last probe found on this window system, if one has answered.
std::optional<QString> probedRenderer(const SettingsStore &store)
{
    const std::optional<QString> text = store.text(StoreKeys::openGLProbe);
    if (!text)
        return std::nullopt;
    const qsizetype end = text->indexOf(u'\n');
    if (end < 0 || text->left(end) != QGuiApplication::platformName())
        return std::nullopt;
    return text->mid(end + 1);
}

// Made once, before the window: reads two stored values and the environment, no OpenGL.
VideoDrawing::Path chooseVideoDrawing(const SettingsStore &store)
{
    const auto preference = VideoDrawing::preferenceFromText(store.text(StoreKeys::videoDrawing).value_or(QString()));
    VideoDrawing::Facts facts;
    facts.probedRenderer = probedRenderer(store);
    if (!facts.probedRenderer)
        facts.softwareHint = VideoDrawing::cheapSoftwareHint();
    return VideoDrawing::choose(preference, facts);
}

// Asks a short-lived copy of the program which OpenGL renderer the system has, and keeps the
// answer for the next starts; a probe that crashes counts as no usable OpenGL.
void probeLater(QObject *context, std::shared_ptr<SettingsStore> store)
{
    QTimer::singleShot(probeDelayMs, context, [context, store] {
        auto *probe = new QProcess(context);
        probe->setProcessChannelMode(QProcess::SeparateChannels);
        probe->setStandardErrorFile(QProcess::nullDevice());
        QTimer::singleShot(probeTimeoutMs, probe, [probe] { probe->kill(); });
        QObject::connect(probe, &QProcess::finished, context,
                         [probe, store](int code, QProcess::ExitStatus status) {
                             probe->deleteLater();
                             if (status == QProcess::NormalExit && code != 0)
                                 return;
                             const QString renderer = status == QProcess::NormalExit
                                 ? QString::fromUtf8(probe->readAllStandardOutput()).trimmed()
                                 : QString();
                             store->setText(StoreKeys::openGLProbe,
                                            QGuiApplication::platformName() + u'\n' + renderer);
                         });
        QObject::connect(probe, &QProcess::errorOccurred, probe, [probe](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                probe->deleteLater();
        });
        probe->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(probeOption)});
    });
}

// The file or address given on the command line, if any (the toolkit's own options are gone).
QString fileArgument(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments.at(i).startsWith(u'-'))
            return FileArgument::normalized(arguments.at(i), QDir::currentPath());
    }
    return {};
}

// `tarvix --help` and `tarvix --version` answer on standard output without opening a window.
std::optional<int> answerInfoOption(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0)
            return printVersion("tarvix");
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs("usage: tarvix [FILE | ADDRESS]\n"
                       "       tarvix --probe-opengl\n"
                       "Media centre for live TV, local folders, WebDAV, Emby and Jellyfin, driven by a TV remote\n"
                       "as well as by mouse and keyboard.\n"
                       "  FILE | ADDRESS  open the player on a file (a path, a file:// URL or an http(s)\n"
                       "                  address); a window already running on this display is handed it\n"
                       "  --probe-opengl  print the system's OpenGL renderer and end\n"
                       "  -h, --help      print this help\n"
                       "  --version       print the version\n"
                       "Qt's own options (-platform NAME, -display DISPLAY, ...) are accepted too.\n",
                       stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return std::nullopt;
}

} // namespace

int run(int argc, char *argv[], const std::function<void(MyApp *)> &onRoot)
{
    if (argc == 2 && std::strcmp(argv[1], probeOption) == 0)
        return runProbe(argc, argv);
    if (const std::optional<int> answered = answerInfoOption(argc, argv))
        return *answered;
    MpvLibrary::useOneAllocatorArena();
    QApplication app(argc, argv);
    // The media engine parses numbers with the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Tarvix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvix"));
    // The desktop matches the window to its entry, app.tarvix.Tarvix.desktop, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.tarvix.Tarvix"));

    // One window per user and display: a second start brings the running one to the front
    // and ends.
    const QString file = fileArgument(QCoreApplication::arguments());
    SingleInstance instance;
    switch (instance.claim(file)) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::Handed:
        std::fprintf(stderr, "Tarvix is already running; its window was brought to the front\n");
        return 0;
    case SingleInstance::Claim::NoAnswer:
        std::fprintf(stderr, "Tarvix is already running but does not answer.\n");
        return 1;
    }

    Theme::apply();
    Language::resolve();
    TitleBarStateModel::instance().reset();
    ImageCache::instance().setDiskCache(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"),
        ImageCache::defaultDiskBytes);
    Global::instance().init();
    const std::shared_ptr<SettingsStore> store = Global::instance().pref;
    if (store)
        VideoDrawing::setCurrent(chooseVideoDrawing(*store));

    MyApp root;
    root.resize(MyApp::minimumWidth, MyApp::minimumHeight);
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        root.move(area.center() - QPoint(MyApp::minimumWidth / 2, MyApp::minimumHeight / 2));
    }
    root.build();
    if (!file.isEmpty())
        FileArgument::open(file);
    QObject::connect(&instance, &SingleInstance::activationRequested, &root, &MyApp::bringToFront);
    QObject::connect(&instance, &SingleInstance::openRequested, &root,
                     [](const QString &request) { FileArgument::open(request); });
    if (store && !probedRenderer(*store))
        probeLater(&root, store);
    if (onRoot)
        onRoot(&root);
    root.show();
    root.raise();
    root.activateWindow();
    return app.exec();
}

} // namespace Startup
