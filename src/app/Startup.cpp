#include "app/Startup.h"

#include "app/MyApp.h"
#include "state/TitleBarStateModel.h"
#include "tool/Language.h"
#include "controls/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>

#include <clocale>

namespace Startup {

int run(int argc, char *argv[], const std::function<void(MyApp *)> &onRoot)
{
    QApplication app(argc, argv);
    // The media engine parses numbers with the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Tarvix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvix"));

    Theme::apply();
    Language::resolve();
    TitleBarStateModel::instance().reset();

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
    if (onRoot)
        onRoot(&root);
    root.show();
    root.raise();
    root.activateWindow();
    return app.exec();
}

} // namespace Startup
