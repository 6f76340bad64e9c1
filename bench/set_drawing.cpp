// Stores how Tarvix draws video ("auto", "opengl" or "software") in the settings store of the
// current HOME, as the settings page would; the benchmarks run both paths this way.
#include "tool/Global.h"
#include "tool/StoreKeys.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvix"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_set_drawing auto|opengl|software\n");
        return 2;
    }
    Global::instance().init();
    Global::instance().pref->setText(StoreKeys::videoDrawing, QString::fromLocal8Bit(argv[1]));
    return 0;
}
