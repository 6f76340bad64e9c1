#include "core/GuideCache.h"

std::optional<GuideCache::Entry> GuideCache::fresh(const QStringList &addresses, qint64 now) const
{
    if (m_entry.guide && m_addresses == addresses && now - m_entry.loadedAt < refreshSecs)
        return m_entry;
    return std::nullopt;
}

GuideCache::Entry GuideCache::loaded(const QStringList &addresses, std::shared_ptr<const XmltvGuide> guide, qint64 at)
{
    // A failed load keeps the guide shown; the next try is in a day.
    if (guide->isEmpty() && m_entry.guide && m_addresses == addresses)
        return {m_entry.guide, at};
    m_addresses = addresses;
    m_entry = {std::move(guide), at};
    return m_entry;
}
