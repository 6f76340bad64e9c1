#include "core/Trickplay.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a BIF thumbnail archive: reading must not crash nor allocate by the file's
// word, and every image handed out lies inside the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzBifArchive(data, size);
}
