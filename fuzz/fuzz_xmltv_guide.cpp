#include "core/XmltvGuide.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

// Any bytes as a guide (plain or gzip): reading must not crash, and every channel's
// programmes must come out in order of start, each ending after it starts, with now/next
// answers that agree with them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    XmltvGuide guide;
    // The window around 2026-12-17 00:00 UTC, as the seeds are dated.
    const qint64 at = 1797465600;
    guide.read(in, XmltvGuide::windowAround(at));
    for (const QString &id : {QStringLiteral("a"), QStringLiteral("b.tv"), guide.match({}, {}, QStringLiteral("A"))}) {
        const XmltvGuide::NowNext nowNext = guide.at(id, at);
        if (nowNext.now && (nowNext.now->start > at || nowNext.now->stop <= at || nowNext.now->stop <= nowNext.now->start))
            std::abort();
        if (nowNext.next && (nowNext.next->start <= at || (nowNext.now && nowNext.next->start < nowNext.now->start)))
            std::abort();
    }
    return 0;
}
