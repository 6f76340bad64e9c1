#pragma once

#include <QString>

#include <functional>
#include <optional>

class DialogBox;

// Asks where a title with a saved position starts: "Play from the beginning" or "Play From
// <time>" (the player's time format), as a white dialog box above the current screen. Each
// button closes the box, then hands its choice to play: nothing for the beginning, the
// position in milliseconds for the other. Dismissing the box (Back, a click beside it) plays
// nothing. The resume button takes the focus. resumeText, when given, words the resume button
// instead ("%1" stands for the position). UI thread only.
namespace StartDialog {

inline constexpr qreal widthW = 150;

DialogBox *show(qint64 positionMs, std::function<void(std::optional<qint64> startMs)> play,
               const QString &resumeText = QString());

} // namespace StartDialog
