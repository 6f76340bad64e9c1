#include "tool/PackageInfo.h"

#include "tool/BuildSettings.h"

QString getPackageVersion()
{
    return BuildSettings::instance().versionName;
}

QString getPackageNumber()
{
    return BuildSettings::instance().buildNumber;
}
