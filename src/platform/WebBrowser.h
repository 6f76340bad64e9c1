#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

// Opens an address in the user's web browser and tells, once it knows, whether one opened. On
// Linux this goes through xdg-open: it failing (no browser set up) or missing means none
// opened; one still at work after launchWaitMs counts as opened, as some browsers run in its
// foreground. UI thread only; done is not called once context is gone.
namespace WebBrowser {

constexpr int launchWaitMs = 4000;

void open(const QUrl &url, QObject *context, std::function<void(bool opened)> done);

} // namespace WebBrowser
