#pragma once

#include <QObject>
#include <QString>
#include <QtTest>

// What Qt says when the program's wiring is broken: a connection or disconnection it could not
// make, a method or property that does not exist. Such a warning fails the test function it
// comes in, instead of scrolling by in the log while the wiring stays dead.
namespace WiringWarnings {

// Whether a warning's text tells of broken wiring.
bool isWiringFault(const QString &message);

// QTest::qExec with the rule above in force while the test functions run.
int exec(QObject *test, int argc, char **argv);

} // namespace WiringWarnings

// QTEST_MAIN and QTEST_GUILESS_MAIN under the rule above; every test program uses one of them.
#define TARVIX_TEST_MAIN_WITH(TestObject, App) \
    int main(int argc, char *argv[]) \
    { \
        App app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return WiringWarnings::exec(&tc, argc, argv); \
    }
#define TARVIX_TEST_MAIN(TestObject) TARVIX_TEST_MAIN_WITH(TestObject, QApplication)
#define TARVIX_TEST_GUILESS_MAIN(TestObject) TARVIX_TEST_MAIN_WITH(TestObject, QCoreApplication)
