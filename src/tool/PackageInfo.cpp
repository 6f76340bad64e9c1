/*
 * Reads the version name and build number from BuildSettings, and prints the version line that a
 * --version request answers with.
 */
#include "tool/PackageInfo.h"

#include "tool/BuildSettings.h"

#include <cstdio>

QString getPackageVersion()
{
    return BuildSettings::instance().versionName;
}

QString getPackageNumber()
{
    return BuildSettings::instance().buildNumber;
}

int printVersion(const char *program)
{
    std::printf("%s %s\n", program, getPackageVersion().toUtf8().constData());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
