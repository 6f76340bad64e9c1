#pragma once

#include <QString>

#include <optional>

// One audio or subtitle track as the engine lists it. The identifier is mpv's track id as
// text ("1", "2", ...) or one of the two pseudo-entries "auto" and "no". The codec (mpv's
// name, "aac", "ac3", ...) and the channel count are what the container declares; either
// may be missing.
struct MediaTrack final {
    QString id;
    std::optional<QString> title;
    std::optional<QString> language;
    bool external = false;   // added from a file, URI or text rather than found in the media
    std::optional<QString> codec;
    std::optional<int> channels;

    bool operator==(const MediaTrack &) const = default;
};
