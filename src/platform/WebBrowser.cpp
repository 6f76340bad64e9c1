/*
 * Opens an address in a browser and reports the outcome once through done. A shared flag makes
 * report act only on its first call, whichever comes first of process exit, start failure or the
 * launch-wait timer. Later calls do nothing.
 */
#include "platform/WebBrowser.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#ifdef Q_OS_WIN
#include <QDesktopServices>
#else
#include <QProcess>
#endif

#include <memory>

namespace WebBrowser {

void open(const QUrl &url, QObject *context, std::function<void(bool opened)> done)
{
    QPointer<QObject> guard(context);
    auto reported = std::make_shared<bool>(false);
    auto report = [guard, reported, done = std::move(done)](bool opened) {
        if (*reported)
            return;
        *reported = true;
        if (guard && done)
            done(opened);
    };
#ifdef Q_OS_WIN
    report(QDesktopServices::openUrl(url));
#else
    // The launcher outlives the screen that asked; it goes once it has ended.
    auto *launcher = new QProcess(QCoreApplication::instance());
    // A normal exit with code 0 counts as opened; any other code, or a crash, counts as not
    // opened.
    QObject::connect(launcher, &QProcess::finished, launcher, [launcher, report](int code, QProcess::ExitStatus status) {
        report(status == QProcess::NormalExit && code == 0);
        launcher->deleteLater();
    });
    QObject::connect(launcher, &QProcess::errorOccurred, launcher, [launcher, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        report(false);
        launcher->deleteLater();
    });
    // The timer uses the launcher as its context, so it is dropped if the launcher is deleted
    // first.
    QTimer::singleShot(launchWaitMs, launcher, [report] { report(true); });
    launcher->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
#endif
}

} // namespace WebBrowser
