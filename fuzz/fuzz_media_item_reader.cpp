#include "core/MediaItemReader.h"
#include "core/MediaSegments.h"
#include "core/Trickplay.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a media server's reply, read as every kind of list and detail reply: the
// reading must not crash, and every record keeps its contract (checked inside the entry
// function, which aborts otherwise); the same bytes as a segment list, an item's chapters
// and its trickplay description.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzMediaSegments(data, size);
    fuzzTrickplayInfo(data, size);
    return fuzzMediaItemReader(data, size);
}
