/*
 * Builds the main window for tests and drives it with synthetic key events. buildRoot resets the
 * shared theme, title-bar state and navigator before it builds a window, so a new root never
 * inherits a previous one's screens; startRoot shows that window and waits until it is on screen.
 * press and hold look up their target again before each event through target(), which picks the
 * focused widget, then the active window, then the application instance, so later events go
 * wherever focus has moved. unnamedFocusables reports focusable controls that have no accessible
 * name.
 */
#include "TestSupport.h"

#include "app/MyApp.h"
#include "controls/Navigator.h"
#include "state/TitleBarStateModel.h"
#include "controls/Theme.h"

#include <QAccessible>
#include <QApplication>
#include "controls/FocusNavigation.h"
#include <QKeyEvent>
#include <QtTest>

namespace TestSupport {

std::unique_ptr<MyApp> buildRoot()
{
    // The theme and the singletons are reset before the window is built, because Navigator and the
    // title-bar model outlive any one root and would otherwise still hold the last test's pages.
    Theme::apply();
    TitleBarStateModel::instance().reset();
    Navigator::instance().clear();
    auto root = std::make_unique<MyApp>();
    // Built at the smallest allowed size, so every test and picture lays out at the same width and
    // height.
    root->resize(MyApp::minimumWidth, MyApp::minimumHeight);
    root->build();
    return root;
}

std::unique_ptr<MyApp> startRoot()
{
    auto root = buildRoot();
    root->show();
    root->activateWindow();
    if (!QTest::qWaitForWindowExposed(root.get()))
        qWarning("root window not exposed");
    // Gives events queued after exposure 50 ms to run before the caller starts pressing keys.
    QTest::qWait(50);
    return root;
}

namespace {
QWidget *target()
{
    if (QWidget *f = QApplication::focusWidget())
        return f;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    return MyApp::instance();
}
} // namespace

void press(int key)
{
    // QTest knows no text for the remote's and keyboard's special keys (media, Back): plain
    // events for those.
    if (key >= Qt::Key_Back && key <= Qt::Key_LaunchH) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target(), &up);
        QCoreApplication::processEvents();
        return;
    }
    QWidget *w = target();
    QTest::keyPress(w, Qt::Key(key));
    // The press may move focus, for example by opening a page, so the release goes to whatever
    // holds focus after it.
    w = target();
    QTest::keyRelease(w, Qt::Key(key));
    QCoreApplication::processEvents();
}

void hold(int key, int ms)
{
    // The first press is a normal one; each 50 ms step then sends a release and press pair marked
    // as auto-repeat, and a final normal release ends the hold. For ms = 1200 that makes 24 pairs;
    // for ms = 450, 9 pairs; below 50 ms, none.
    QWidget *w = target();
    QKeyEvent first(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &first);
    for (int t = 50; t <= ms; t += 50) {
        QTest::qWait(50);
        w = target();
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(w, &up);
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(w, &down);
    }
    w = target();
    QKeyEvent last(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &last);
    QCoreApplication::processEvents();
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

QStringList unnamedFocusables(QWidget *scope)
{
    QStringList unnamed;
    for (QWidget *w : FocusNavigation::focusables(scope)) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        // A widget counts as unnamed when it has no accessible interface or its Name text is blank
        // after trimming; it is listed as "Class/objectName", so an unnamed object gives a bare
        // "Class/".
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName();
    }
    return unnamed;
}

} // namespace TestSupport
