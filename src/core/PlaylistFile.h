#pragma once

#include "tool/HttpRequest.h"
#include "tool/HttpResult.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Window-free checks of playlist files: the ones a new file source must pass before it is
// parsed, the reading of a saved file source, and the request and reply of a URL source.
// Pages turn the outcomes into toasts.
// Any thread; nothing here shows anything.
class PlaylistFile final {
public:
    // Largest playlist file accepted: 2 MiB.
    static constexpr qint64 maxSize = 2097152;
    // Largest list read from an address or from a saved file source: 64 MiB.
    static constexpr qint64 maxListBytes = 64 * 1024 * 1024;

    enum class Outcome {
        Accepted,        // text is the file's content
        NotPlaylistType, // path names neither "txt" nor "m3u" (any case): "Only Support M3u Or Txt"
        TooLarge,        // over maxSize (a saved file: maxListBytes), not read: "File Size Too Large"
        Unreadable,      // cannot be opened, not a regular file (a device, a FIFO, a folder) or
                         // not valid UTF-8: no message, not added
        Empty,           // "File Content Null"
        ContentError,    // neither "," nor "://": "File Content Error", text still parsed
    };

    struct Result {
        Outcome outcome = Outcome::Unreadable;
        QString text; // set for Accepted and ContentError
    };

    // The checks on a newly chosen file, in order: its path, its size (bytes are not looked at
    // when the size is over the limit), strict UTF-8 decoding, emptiness, content.
    static Result checkNewFile(const QString &path, qint64 size, const QByteArray &bytes);

    // checkNewFile on a file on disk; a file over the limit is refused before it is read.
    static Result readNewFile(const QString &path);

    // Reading a saved file source: Accepted with the text, Unreadable (missing, not a regular
    // file, not UTF-8; toast "Error"), TooLarge (over maxListBytes, read no further; toast
    // "Error") or Empty (toast "Network Error").
    static Result readSavedFile(const QString &path);

    struct Bytes {
        Outcome outcome = Outcome::Unreadable;
        QByteArray utf8;   // for Accepted: valid UTF-8, a leading byte-order mark dropped
    };
    // readSavedFile without decoding: the same outcomes, the text as its UTF-8 bytes.
    static Bytes readSavedBytes(const QString &path);

    // Copies the chosen file (at most maxSize bytes, unchanged) to copyPath, a private copy
    // readable by its owner only (0600) in a folder of the owner's alone (0700; an existing
    // folder loses its group and other rights). False when anything fails; no file is left
    // then.
    static bool writePrivateCopy(const QString &chosenPath, const QString &copyPath);

    // The bytes as UTF-8 text; nothing when they are not valid UTF-8. A leading byte-order
    // mark is dropped.
    static std::optional<QString> decodeUtf8(const QByteArray &bytes);

    // A URL source's playlist is fetched by one plain GET of its address.
    // A reply over maxListBytes is refused (HttpResult::Kind::TooLarge).
    static HttpRequest urlRequest(const QString &url) { return HttpRequest::get(QUrl(url)).withMaxBody(maxListBytes); }
    // The text of that reply: the body of a 200 reply as UTF-8 (possibly empty); nothing for
    // any other status or failure, an over-size reply included.
    static std::optional<QString> urlText(const HttpResult &result)
    {
        if (!result.ok() || result.status != 200)
            return std::nullopt;
        return result.text();
    }

    PlaylistFile() = delete;
};
