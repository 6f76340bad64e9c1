#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Loads a URL source's playlist text behind the modal loading overlay. No text (any failure,
// any status but 200, an empty body) ends in the toast "Network Error"; Back on the overlay
// cancels the request and nothing is reported. onText runs on the UI thread, and not at all
// once context is gone.
namespace PlaylistLoader {
void load(const QString &url, QObject *context, std::function<void(const QString &text)> onText);
}
