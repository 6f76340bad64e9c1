/*
 * The path is ignored, and each call returns a failed result without touching the file.
 */
#include "platform/PackageInstaller.h"

namespace PackageInstaller {

Result install(const QString &)
{
    return {false, QStringLiteral("unsupported device")};
}

} // namespace PackageInstaller
