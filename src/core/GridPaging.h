#pragma once

#include <optional>

// The paging of a poster grid: which page to ask for next, one request at a time. A library
// has more pages while each reply holds a full page (48 entries); the favourites come in one
// request. A failed page is asked for again at the next scroll to the end, and a reply to a
// request made before reset() (a sort change) is ignored. Plain logic; any thread.
class GridPaging final {
public:
    struct Ticket {
        int page = 1;
        int generation = 0;
    };

    explicit GridPaging(bool paged = true) : m_paged(paged) {}

    // The first page, unless a request is under way.
    std::optional<Ticket> start();
    // The next page when more are known to exist and no request is under way.
    std::optional<Ticket> more();
    // The reply to a ticket held entries; false when the ticket is stale (ignore the reply).
    bool received(const Ticket &ticket, int entries);
    // The request of a ticket failed; false when the ticket is stale.
    bool failed(const Ticket &ticket);
    // Back to before page 1, e.g. for another sort; replies under way become stale.
    void reset();

    bool loading() const { return m_loading; }
    bool hasMore() const { return m_more; }
    int lastPage() const { return m_lastPage; }

private:
    bool current(const Ticket &ticket) const { return m_loading && ticket.generation == m_generation; }

    bool m_paged;
    bool m_loading = false;
    bool m_more = false;
    int m_lastPage = 0;
    int m_generation = 0;
};
