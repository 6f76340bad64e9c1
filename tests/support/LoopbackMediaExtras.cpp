// Skippable segments and seek thumbnails of the loopback media server.
#include "support/LoopbackMediaServer.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 ticksPerMs = 10000;

LoopbackMediaServer::Response notFound()
{
    return {404, "text/plain", "404", {}};
}

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Thumbnail n: a colour of its own and a white bar n tenths of its width long, so that a wrong
// cell shows (no text: the window-free tests have no fonts).
void drawThumbnail(QPainter &painter, const QRect &cell, int n)
{
    painter.fillRect(cell, QColor::fromHsv((n * 47) % 360, 200, 90 + (n * 13) % 150));
    painter.fillRect(QRect(cell.x(), cell.y() + cell.height() * 3 / 4, cell.width() * (n % 10 + 1) / 10, cell.height() / 8),
                     Qt::white);
}

void appendWord(QByteArray &bytes, quint32 value)
{
    char word[4];
    qToLittleEndian(value, word);
    bytes.append(word, 4);
}

} // namespace

void LoopbackMediaServer::setSegments(const QString &itemId, const QList<Segment> &segments)
{
    m_segments.insert(itemId, segments);
}

void LoopbackMediaServer::setThumbnails(const QString &itemId, int count, int intervalMs, int tileSide)
{
    m_thumbnails.insert(itemId, {count, intervalMs, tileSide});
}

QByteArray LoopbackMediaServer::trickplayTile(const QString &itemId, int index) const
{
    const auto it = m_thumbnails.constFind(itemId);
    if (it == m_thumbnails.cend())
        return {};
    const int per = it->tileSide * it->tileSide;
    const int first = index * per;
    if (index < 0 || first >= it->count)
        return {};
    // The last tile keeps its full size, its cells after the last thumbnail left black.
    QImage tile(thumbnailWidth * it->tileSide, thumbnailHeight * it->tileSide, QImage::Format_RGB32);
    tile.fill(Qt::black);
    QPainter painter(&tile);
    for (int n = first; n < std::min(first + per, it->count); ++n) {
        const int k = n - first;
        drawThumbnail(painter, QRect((k % it->tileSide) * thumbnailWidth, (k / it->tileSide) * thumbnailHeight,
                                     thumbnailWidth, thumbnailHeight), n);
    }
    painter.end();
    return jpeg(tile);
}

QByteArray LoopbackMediaServer::bifArchive(const QString &itemId) const
{
    const auto it = m_thumbnails.constFind(itemId);
    if (it == m_thumbnails.cend())
        return {};
    QList<QByteArray> images;
    for (int n = 0; n < it->count; ++n) {
        QImage image(thumbnailWidth, thumbnailHeight, QImage::Format_RGB32);
        QPainter painter(&image);
        drawThumbnail(painter, image.rect(), n);
        painter.end();
        images << jpeg(image);
    }
    QByteArray bytes("\x89" "BIF\r\n\x1a\n", 8);
    appendWord(bytes, 0);
    appendWord(bytes, quint32(images.size()));
    appendWord(bytes, 1000);
    bytes.append(64 - bytes.size(), '\0');
    quint32 offset = quint32(64 + (images.size() + 1) * 8);
    for (int n = 0; n < images.size(); ++n) {
        appendWord(bytes, quint32(qint64(n) * it->intervalMs / 1000));
        appendWord(bytes, offset);
        offset += quint32(images.at(n).size());
    }
    appendWord(bytes, 0xFFFFFFFF);
    appendWord(bytes, offset);
    for (const QByteArray &image : std::as_const(images))
        bytes += image;
    return bytes;
}

void LoopbackMediaServer::addExtraMembers(const Entry &e, QJsonObject &details) const
{
    if (m_dialect == Dialect::Emby) {
        // Markers live among the chapters; an ordinary chapter starts the list.
        QJsonArray chapters{QJsonObject{{u"StartPositionTicks"_s, 0}, {u"Name"_s, u"Chapter 1"_s},
                                        {u"MarkerType"_s, u"Chapter"_s}, {u"ChapterIndex"_s, 0}}};
        for (const Segment &s : m_segments.value(e.id)) {
            QList<std::pair<QString, qint64>> markers;
            if (s.type == u"Intro"_s)
                markers = {{u"IntroStart"_s, s.startMs}, {u"IntroEnd"_s, s.endMs}};
            else if (s.type == u"Outro"_s)
                markers = {{u"CreditsStart"_s, s.startMs}};
            for (const auto &[type, ms] : markers)
                chapters.append(QJsonObject{{u"StartPositionTicks"_s, ms * ticksPerMs}, {u"Name"_s, type},
                                            {u"MarkerType"_s, type}, {u"ChapterIndex"_s, chapters.size()}});
        }
        details.insert(u"Chapters"_s, chapters);
        return;
    }
    const auto thumbs = m_thumbnails.constFind(e.id);
    if (thumbs == m_thumbnails.cend() || (e.type != u"Movie"_s && e.type != u"Episode"_s))
        return;
    const QJsonObject info{{u"Width"_s, thumbnailWidth}, {u"Height"_s, thumbnailHeight},
                           {u"TileWidth"_s, thumbs->tileSide}, {u"TileHeight"_s, thumbs->tileSide},
                           {u"ThumbnailCount"_s, thumbs->count}, {u"Interval"_s, thumbs->intervalMs},
                           {u"Bandwidth"_s, 45312}};
    // A smaller width too, so that the client has to choose.
    QJsonObject small = info;
    small.insert(u"Width"_s, 160);
    small.insert(u"Height"_s, 90);
    details.insert(u"Trickplay"_s, QJsonObject{{mediaSourceIdOf(e.id), QJsonObject{{u"160"_s, small}, {u"320"_s, info}}}});
}

void LoopbackMediaServer::addExtraRoutes()
{
    if (m_dialect == Dialect::Emby) {
        addRoute("GET", u"/Videos/{}/index.bif"_s, [this](const Request &r, const QStringList &c) {
            const QByteArray bytes = bifArchive(c[0]);
            if (bytes.isEmpty() || r.queryValue(u"Width"_s) != QString::number(thumbnailWidth))
                return notFound();
            return Response{200, "application/octet-stream", bytes, {}};
        });
        return;
    }
    addRoute("GET", u"/MediaSegments/{}"_s, [this](const Request &, const QStringList &c) {
        if (!entry(c[0]))
            return notFound();
        QJsonArray items;
        int n = 0;
        for (const Segment &s : m_segments.value(c[0]))
            items.append(QJsonObject{{u"Id"_s, QStringLiteral("%1").arg(++n, 32, 16, QLatin1Char('0'))},
                                     {u"ItemId"_s, c[0]}, {u"Type"_s, s.type},
                                     {u"StartTicks"_s, s.startMs * ticksPerMs}, {u"EndTicks"_s, s.endMs * ticksPerMs}});
        return Response::json({{u"Items"_s, items}, {u"TotalRecordCount"_s, items.size()}, {u"StartIndex"_s, 0}});
    });
    addRoute("GET", u"/Videos/{}/Trickplay/{}/{}"_s, [this](const Request &, const QStringList &c) {
        if (c[1] != QString::number(thumbnailWidth) || !c[2].endsWith(u".jpg"_s))
            return notFound();
        bool ok = false;
        const int index = c[2].chopped(4).toInt(&ok);
        const QByteArray bytes = ok ? trickplayTile(c[0], index) : QByteArray();
        return bytes.isEmpty() ? notFound() : Response{200, "image/jpeg", bytes, {}};
    });
}
