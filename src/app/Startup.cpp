#include "app/Startup.h"

#include "app/MyApp.h"
#include "app/SingleInstance.h"
#include "controls/ImageCache.h"
#include "state/TitleBarStateModel.h"
#include "tool/Language.h"
#include "controls/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QStandardPaths>

#include <clocale>
#include <cstdio>

namespace Startup {

int run(int argc, char *argv[], const std::function<void(MyApp *)> &onRoot)
{
    QApplication app(argc, argv);
    // The media engine parses numbers with the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Tarvix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvix"));

    // One window per user: a second start brings the running one to the front and ends.
    SingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::Handed:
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
    QObject::connect(&instance, &SingleInstance::activationRequested, &root, &MyApp::bringToFront);
    if (onRoot)
        onRoot(&root);
    root.show();
    root.raise();
    root.activateWindow();
    return app.exec();
}

} // namespace Startup
