#include "core/MediaItemReader.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a media server's reply, read as every kind of list and detail reply: the
// reading must not crash, and every record keeps its contract (checked inside the entry
// function, which aborts otherwise).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzMediaItemReader(data, size);
}
