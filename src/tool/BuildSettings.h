#pragma once

#include <QString>

// The product's fixed settings, taken from the build (CMake cache variables).
// Tests may replace them in-process; the product itself never changes them.
struct BuildSettings final {
    QString aesKey;
    QString aesIv;
    QString homePage;
    QString backendUrl;
    QString downloadPage;
    QString sampleImageHost;
    QString versionName;
    QString buildNumber;

    static BuildSettings &instance();
};
