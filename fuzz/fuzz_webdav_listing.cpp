#include "core/WebdavListingParser.h"

#include <cstddef>
#include <cstdint>

// Any bytes as the body of a folder listing: the parser must not crash, and every entry it
// returns keeps its contract (checked inside the entry function, which aborts otherwise).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzWebdavListing(data, size);
}
