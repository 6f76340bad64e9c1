#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The program's HTTP client defaults, shared by every request of the UI thread.
namespace Http {

// The UI thread's network access manager.
QNetworkAccessManager &manager();

// A request that has received nothing for this long is aborted, so that a server that never
// answers cannot leave a screen waiting for ever.
inline constexpr int transferTimeoutMs = 30000;

// GET url; done receives the body as UTF-8 text for status 200, nothing for any other
// status or failure. done runs on the UI thread, and not at all once context is destroyed.
void getText(const QString &url, QObject *context, std::function<void(std::optional<QString>)> done);

} // namespace Http
