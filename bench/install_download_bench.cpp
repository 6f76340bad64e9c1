// Downloads one large file from a loopback HTTP server (python3 -m http.server) with curl and
// with the install dialog; prints the rate of each and the dialog process's peak resident
// memory before and after, which shows the file is streamed to disk, not held.
//   bench_install_download [--mib N] [--runs N]
// With several runs, curl, a bare Qt download (QNetworkAccessManager writing each piece to a
// file as it comes) and the dialog take turns; the medians are printed.

#include "Drawing.h"
#include "app/MyApp.h"
#include "controls/InstallDialog.h"
#include "controls/TextButton.h"
#include "player/MpvLibrary.h"
#include "support/TestSupport.h"
#include "Waits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString peakMemory()
{
    QFile status(u"/proc/self/status"_s);
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    }
    return u"?"_s;
}

// The floor of a Qt program: a GET whose pieces are written to a file as they come, holding at
// most what the dialog holds (16 MiB) so that the peak memory stays the dialog's to show.
double bareQtSeconds(const QString &url, const QString &path)
{
    QNetworkAccessManager manager;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    reply->setReadBufferSize(16 * 1024 * 1024);
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
    while (!reply->isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    file.write(reply->readAll());
    file.close();
    const double seconds = timer.nsecsElapsed() / 1e9;
    reply->deleteLater();
    QFile::remove(path);
    return seconds;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program runs: one malloc arena.
    MpvLibrary::useOneAllocatorArena();
    QApplication app(argc, argv);
    int mib = 200;
    int runs = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (QByteArray(argv[i]) == "--mib")
            mib = QByteArray(argv[i + 1]).toInt();
        else if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
    }
    TestSupport::isolateStandardPaths();
    QTemporaryDir served;
    QTemporaryDir saved;
    qputenv("TMPDIR", saved.path().toLocal8Bit());
    {
        QFile file(served.filePath(u"big.apk"_s));
        file.open(QIODevice::WriteOnly);
        const QByteArray block(1024 * 1024, 'a');
        for (int i = 0; i < mib; ++i)
            file.write(block);
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess server;
    server.setWorkingDirectory(served.path());
    server.start(u"python3"_s, {u"-m"_s, u"http.server"_s, QString::number(port), u"--bind"_s, u"127.0.0.1"_s});
    QTest::qWait(1500);
    const QString url = u"http://127.0.0.1:%1/big.apk"_s.arg(port);

    // Video drawn as the program chooses here; the window composes in software without a GPU.
    PlayerBench::useProgramsDrawing();
    auto root = TestSupport::startRoot();
    std::printf("peak memory before the download: %s\n", qPrintable(peakMemory()));
    QList<double> curlRates, bareRates, dialogRates;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(u"curl"_s, {u"-s"_s, u"-o"_s, saved.filePath(u"curl.apk"_s), url});
        const double curlSeconds = timer.nsecsElapsed() / 1e9;
        QFile::remove(saved.filePath(u"curl.apk"_s));
        const double bareSeconds = bareQtSeconds(url, saved.filePath(u"bare.apk"_s));

        auto *dialog = InstallDialog::open(url, QString());
        timer.restart();
        dialog->buttons().first()->click();
        while (dialog->stage() == InstallDialog::Stage::Downloading)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double dialogSeconds = timer.nsecsElapsed() / 1e9;
        std::printf("%d MiB: curl %.0f MiB/s (%.2f s), bare Qt %.0f MiB/s (%.2f s), install dialog %.0f MiB/s (%.2f s), "
                    "ended %s; peak memory after: %s\n",
                    mib, mib / curlSeconds, curlSeconds, mib / bareSeconds, bareSeconds, mib / dialogSeconds, dialogSeconds,
                    dialog->stage() == InstallDialog::Stage::WaitForInstall ? "ready to install" : "failed",
                    qPrintable(peakMemory()));
        curlRates << mib / curlSeconds;
        bareRates << mib / bareSeconds;
        dialogRates << mib / dialogSeconds;
        // Cancel closes the dialog; the file stays for the next run to replace.
        dialog->buttons().last()->click();
        QTest::qWait(100);
    }
    reportWait("install dialog download, loopback", median(dialogRates), "MiB/s", "curl", median(curlRates), ">=x0.8");
    reportWait("install dialog download, loopback", median(dialogRates), "MiB/s", "bare Qt download", median(bareRates),
               "report");
    server.kill();
    server.waitForFinished();
    return 0;
}
