#include "platform/PackageInstaller.h"

namespace PackageInstaller {

bool install(const QString &)
{
    return false;
}

} // namespace PackageInstaller
