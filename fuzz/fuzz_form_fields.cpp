#include "core/FormFields.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any bytes as a call to the update backend: up to the first line break the Content-Type, the
// rest the body. The reader must not crash, and never returns more fields than it allows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray type = lineEnd < 0 ? input : input.left(lineEnd);
    const QByteArray body = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);
    const auto fields = FormFields::read(type, body);
    if (fields && fields->size() > FormFields::maxFields)
        std::abort();
    return 0;
}
