/*
 * Sends the playlist request and turns the reply into text for the caller or a "Network Error"
 * toast. The shared loading token is captured by the reply handler and handed the request.
 */
#include "atv/PlaylistLoader.h"

#include "core/PlaylistFile.h"
#include "controls/LoadingToken.h"
#include "controls/Toast.h"
#include "tool/HttpClient.h"

#include <QCoreApplication>

#include <memory>

namespace PlaylistLoader {

void load(const QString &url, QObject *context, std::function<void(const QString &text)> onText)
{
    auto loading = std::make_shared<LoadingToken>();
    const auto done = [loading, onText = std::move(onText)](const HttpResult &result) {
        // A cancelled request ends silently, with no toast and no text.
        if (result.kind == HttpResult::Kind::Cancelled)
            return;
        const std::optional<QString> text = PlaylistFile::urlText(result);
        if (!text || text->isEmpty()) {
            Toast::show(QCoreApplication::translate("PlaylistLoader", "Network Error"));
            return;
        }
        onText(*text);
    };
    loading->own(HttpClient::send(PlaylistFile::urlRequest(url), context, done));
}

} // namespace PlaylistLoader
