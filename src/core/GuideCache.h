#pragma once

#include "core/XmltvGuide.h"

#include <QStringList>

#include <memory>
#include <optional>

// The programme guide last loaded, shared by the live players one after another: a player
// opened again within a day of the load, for the same guide addresses, takes it as it is.
// The application root keeps one for the run. UI thread only.
class GuideCache final {
public:
    static constexpr qint64 refreshSecs = 86400;

    struct Entry {
        std::shared_ptr<const XmltvGuide> guide;
        qint64 loadedAt = 0;   // seconds since the epoch
    };

    // The guide of addresses when it was loaded less than a day before now.
    std::optional<Entry> fresh(const QStringList &addresses, qint64 now) const;
    // A load of addresses ended at `at`: what the player shows from then on. A load that read
    // nothing keeps the guide already held for the same addresses.
    Entry loaded(const QStringList &addresses, std::shared_ptr<const XmltvGuide> guide, qint64 at);

private:
    QStringList m_addresses;
    Entry m_entry;
};
