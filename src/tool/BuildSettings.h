#pragma once

#include <QString>

// The product's fixed settings, taken from the build (CMake cache variables).
// Tests may replace them in-process; the product itself never changes them.
struct BuildSettings final {
    QString aesKey;
    QString aesIv;
    QString homePage;
    // Ends in "/api/v1/"; empty when the build has no backend (no update check).
    QString backendUrl;
    QString downloadPage;
    QString sampleImageHost;
    QString versionName;
    QString buildNumber;
    // Begins the signature of every backend call; agreed with the backend.
    QString signPrefix;

    static BuildSettings &instance();
};
