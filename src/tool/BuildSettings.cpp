#include "tool/BuildSettings.h"

#include "BuildConfig.h"

// Built once on the first call from the BuildConfig.h macros, listed in the struct's field order
// since aggregate initialisation assigns them by position.
BuildSettings &BuildSettings::instance()
{
    static BuildSettings settings{
        QStringLiteral(TARVIX_AES_KEY),
        QStringLiteral(TARVIX_AES_IV),
        QStringLiteral(TARVIX_HOME_PAGE),
        QStringLiteral(TARVIX_BACKEND_URL),
        QStringLiteral(TARVIX_DOWNLOAD_PAGE),
        QStringLiteral(TARVIX_SAMPLE_IMAGE_HOST),
        QStringLiteral(TARVIX_VERSION_NAME),
        QStringLiteral(TARVIX_BUILD_NUMBER),
        QStringLiteral(TARVIX_SIGN_PREFIX),
    };
    return settings;
}
