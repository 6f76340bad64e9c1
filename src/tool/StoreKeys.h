#pragma once

#include <QString>

// Logical names of every stored value; the stored key is md5Encode(name), except "deviceID".
namespace StoreKeys {
inline const QString myChannelLists = QStringLiteral("cachedMyChannelLists");
inline const QString channelLists = QStringLiteral("cachedChannelLists");
inline const QString url = QStringLiteral("cachedUrl");
inline const QString content = QStringLiteral("cachedContent");
inline const QString newChannelLists = QStringLiteral("cachedNewChannelLists");
inline const QString newContent = QStringLiteral("cachedNewContent");
inline const QString playingMenuIndex = QStringLiteral("cachedPlayingMenuIndex");
inline const QString playingChannelIndex = QStringLiteral("cachedPlayingChannelIndex");
inline const QString tvState = QStringLiteral("cachedTvState");
inline const QString check = QStringLiteral("cachedCheck");
inline const QString networkFoldersWebdav = QStringLiteral("cachedNetworkFoldersWebdav");
inline const QString networkFoldersMovie = QStringLiteral("cachedNetworkFoldersMovie");
inline const QString networkFoldersMusic = QStringLiteral("cachedNetworkFoldersMusic");
inline const QString movieNetworkFolder = QStringLiteral("cachedMovieNetworkFolder");
inline const QString musicNetworkFolder = QStringLiteral("cachedMusicNetworkFolder");
inline const QString mediaMovieSort = QStringLiteral("cachedMediaMovieSort");
// Where each file video was left: a sealed JSON array of {"url", "position"}, oldest first.
inline const QString filePositions = QStringLiteral("cachedFilePositions");
// Beside the active list: the addresses that played well, and the list's guide tags.
inline const QString liveGoodAddresses = QStringLiteral("cachedLiveGoodAddresses");
inline const QString liveGuideTags = QStringLiteral("cachedLiveGuideTags");
// Favourites and recent channels per list: a sealed JSON object {"favourites":{list:[ids]},
// "recent":{list:[ids]}}.
inline const QString liveShortcuts = QStringLiteral("cachedLiveShortcuts");
// How video is drawn: "auto" (or absent), "opengl" or "software"; read at start.
inline const QString videoDrawing = QStringLiteral("cachedVideoDrawing");
// What the last OpenGL probe found: the window system's name, a line break, and the renderer
// string (empty when OpenGL could not be used).
inline const QString openGLProbe = QStringLiteral("cachedOpenGLProbe");
// What the media-server player does in an intro, a recap and the credits: "ask" (or absent)
// offers a skip button, "skip" skips at once.
inline const QString skipIntro = QStringLiteral("cachedSkipIntro");
inline const QString skipRecap = QStringLiteral("cachedSkipRecap");
inline const QString skipCredits = QStringLiteral("cachedSkipCredits");
} // namespace StoreKeys
