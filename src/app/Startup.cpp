#include "app/Startup.h"

#include <QApplication>
#include <QWidget>

namespace Startup {

int run(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget w;
    w.show();
    return app.exec();
}

} // namespace Startup
