// The photo viewer over a folder of hostile and heavy photos: a 6000 × 4000 JPEG, a PNG bomb
// (a header of 60000 × 60000 over a few kilobytes), a real 20000 × 20000 grey PNG, a damaged
// JPEG and plain ones. Times opening the viewer to the first photo drawn, and each arrow key
// (posted as the window system posts it) to the viewer's answer while the neighbours load;
// also the longest the UI thread went without turning its event loop. Asserts nothing.
#include "Drawing.h"
#include "EventLoop.h"
#include "app/MyApp.h"
#include "controls/Navigator.h"
#include "core/FolderPlayList.h"
#include "files/PhotoSwiper.h"
#include "files/Screens.h"
#include "player/MpvLibrary.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstdio>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray body = type + data;
    return be32(quint32(data.size())) + body
        + be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
}

// An 8-bit grey PNG of width × height; rows of zeros, compressed as they are made. With
// fullData false only the first rows are there: a bomb's header over a few kilobytes.
QByteArray greyPng(quint32 width, quint32 height, bool fullData)
{
    z_stream z{};
    deflateInit(&z, 6);
    const QByteArray row(qsizetype(width) + 1, '\0');
    QByteArray out;
    QByteArray buffer(1 << 20, '\0');
    const quint32 rows = fullData ? height : 8;
    for (quint32 r = 0; r < rows; ++r) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        z.avail_in = uInt(row.size());
        const int flush = r + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    const QByteArray header = be32(width) + be32(height) + QByteArray("\x08\x00\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", out) + chunk("IEND", {});
}

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

QString jpeg(const QTemporaryDir &dir, const QString &name, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), (x ^ y) & 0xff);
    }
    picture.save(dir.filePath(name), "JPEG", 90);
    return dir.filePath(name);
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// The longest gap between turns of the event loop while it runs.
class StallMeter final {
public:
    StallMeter()
    {
        m_clock.start();
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            longest = std::max(longest, (now - m_last) / 1e6);
            m_last = now;
        });
        m_tick.start(1);
        m_last = m_clock.nsecsElapsed();
    }
    void reset()
    {
        longest = 0;
        m_last = m_clock.nsecsElapsed();
    }
    double longest = 0;

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
};

void runFor(int ms)
{
    BenchLoop::turnFor(ms);
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program runs: one malloc arena.
    MpvLibrary::useOneAllocatorArena();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
    TestSupport::isolateStandardPaths();
    QTemporaryDir dir;
    QElapsedTimer making;
    making.start();
    // A sound header whose picture data breaks off into a second frame header.
    QFile source(jpeg(dir, u"damaged-source.jpg"_s, QSize(1600, 1200)));
    source.open(QIODevice::ReadOnly);
    QByteArray damaged = source.readAll();
    damaged = damaged.left(damaged.indexOf("\xFF\xDA") + 20) + QByteArray("\xFF\xC0\x00\x02\xFF\xD9", 6);
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Photo;
    choice.photos = {jpeg(dir, u"1 plain.jpg"_s, QSize(1920, 1080)),
                     write(dir, u"2 bomb.png"_s, greyPng(60000, 60000, false)),
                     write(dir, u"3 huge.png"_s, greyPng(20000, 20000, true)),
                     jpeg(dir, u"4 camera.jpg"_s, QSize(6000, 4000)),
                     write(dir, u"5 damaged.jpg"_s, damaged),
                     jpeg(dir, u"6 plain.jpg"_s, QSize(1920, 1080))};
    std::printf("photos made in %.1f s\n", making.elapsed() / 1000.0);

    // Video drawn as the program chooses here; the window composes in software without a GPU.
    PlayerBench::useProgramsDrawing();
    auto root = TestSupport::startRoot();
    StallMeter stall;
    QList<double> opens;
    QList<double> keys;
    double longestStall = 0;
    double openStall = 0;
    for (int round = 0; round < rounds; ++round) {
        runFor(300);
        stall.reset();
        QElapsedTimer clock;
        clock.start();
        Navigator::instance().open<Screen::PhotoViewer>(choice);
        auto *viewer = qobject_cast<PhotoSwiper *>(Navigator::instance().top());
        if (viewer)
            BenchLoop::waitFor([viewer] { return viewer->loaded(0); }, 20000);
        if (!viewer)
            break;
        viewer->repaint();
        opens << clock.nsecsElapsed() / 1e6;
        openStall = std::max(openStall, stall.longest);
        stall.reset();
        // Through the folder and back, a key every 150 ms, as a person browses.
        const auto step = [&](int key) {
            const int before = viewer->currentIndex();
            QElapsedTimer answer;
            answer.start();
            QCoreApplication::postEvent(viewer, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(viewer, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
            BenchLoop::waitFor([viewer, before] { return viewer->currentIndex() != before; }, 20000);
            keys << answer.nsecsElapsed() / 1e6;
            runFor(150);
        };
        for (int i = 1; i < viewer->count(); ++i)
            step(Qt::Key_Right);
        for (int i = viewer->count() - 1; i > 0; --i)
            step(Qt::Key_Left);
        runFor(500);
        longestStall = std::max(longestStall, stall.longest);
        Navigator::instance().remove(viewer);
    }
    std::printf("photo viewer, %lld rounds: open to the first photo drawn, median %.1f ms; arrow key to the "
                "viewer's answer, median %.1f ms, slowest %.1f ms (%lld keys); longest UI-thread stall while opening %.1f ms, "
                "while browsing %.1f ms\n",
                qlonglong(opens.size()), median(opens), median(keys),
                keys.isEmpty() ? 0.0 : *std::max_element(keys.begin(), keys.end()), qlonglong(keys.size()), openStall, longestStall);
    root.reset();
    return 0;
}
