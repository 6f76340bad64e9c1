#pragma once

#include "tool/SettingsStore.h"

#include <QString>

#include <memory>
#include <optional>

// Process-wide values, one copy each for the whole run. Filled by the root; read by screens.
struct Global final {
    // The shared settings store handle; opened by init() before the first screen shows.
    std::shared_ptr<SettingsStore> pref;
    // The separator of local file paths on this platform.
    QString pathSeparator;
    // Logical width of the window at the last build of the root.
    qreal screenWidth = 1280;
    // "CN" once the language resolved to Chinese; absent otherwise.
    std::optional<QString> countryCode;
    // Outputs of the players' media engines: the product draws through the video view and
    // plays on the system's audio; tests set "null" for both.
    QString videoOutput = QStringLiteral("libmpv");
    QString audioOutput;

    static Global &instance();

    // Opens the shared store (once; repeating changes nothing) and sets the path separator.
    void init();
};
