/*
 * Hands out tickets for page requests and checks each reply against its ticket. A ticket carries
 * the page and the generation. A reply counts only while a request is under way and for the
 * current generation, so reset() turns replies still under way stale.
 */
#include "core/GridPaging.h"

#include "core/MediaServerApi.h"

std::optional<GridPaging::Ticket> GridPaging::start()
{
    if (m_loading)
        return std::nullopt;
    m_loading = true;
    m_lastPage = 1;
    return Ticket{1, m_generation};
}

std::optional<GridPaging::Ticket> GridPaging::more()
{
    if (m_loading || !m_more)
        return std::nullopt;
    m_loading = true;
    ++m_lastPage;
    return Ticket{m_lastPage, m_generation};
}

bool GridPaging::received(const Ticket &ticket, int entries)
{
    if (!current(ticket))
        return false;
    m_loading = false;
    m_more = m_paged && entries == MediaServerApi::pageSize;
    return true;
}

bool GridPaging::failed(const Ticket &ticket)
{
    if (!current(ticket))
        return false;
    m_loading = false;
    // Ask for the same page again next time; the more-pages flag keeps its value.
    m_lastPage = ticket.page - 1;
    return true;
}

void GridPaging::reset()
{
    ++m_generation;
    m_loading = false;
    m_more = false;
    m_lastPage = 0;
}
