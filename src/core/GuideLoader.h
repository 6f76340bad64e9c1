#pragma once

#include "core/XmltvGuide.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Loads the guides a channel list names (http(s) addresses, or local files) one after another
// into temporary files, then reads them together on a worker thread: a guide of tens of
// megabytes never holds up a key press. The result reaches the context on its own thread; a
// guide that fails to load or read is left out and named among the failures. Nothing runs once
// the context is gone. UI thread only.
class GuideLoader final {
public:
    struct Result {
        std::shared_ptr<const XmltvGuide> guide;   // never null; empty when nothing was read
        QStringList failures;                      // one line per guide left out (or cut short)
    };
    using Done = std::function<void(const Result &)>;

    // The largest guide file taken (compressed or not), and the longest one download may take.
    static constexpr qint64 maxGuideBytes = 256LL * 1024 * 1024;
    static constexpr int downloadDeadlineMs = 180000;

    // Programmes are kept around now (XmltvGuide::windowAround).
    static void load(const QStringList &addresses, qint64 now, QObject *context, Done done);

    GuideLoader() = delete;
};
