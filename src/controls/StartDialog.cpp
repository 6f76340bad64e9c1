/*
 * Builds the start-position dialog on DialogBox: a beginning button that calls play with nothing,
 * and a resume button labelled with the formatted position that calls play with it.
 */
#include "controls/StartDialog.h"

#include "controls/DialogBox.h"
#include "controls/Theme.h"
#include "tool/Formatting.h"

#include <QCoreApplication>

namespace StartDialog {

DialogBox *show(qint64 positionMs, std::function<void(std::optional<qint64>)> play, const QString &resumeText)
{
    const QString at = durationFomat(std::chrono::milliseconds(positionMs));
    // An empty resumeText falls back to the translated default. Either way, its %1 is filled with
    // the formatted position.
    const QString resume =
        resumeText.isEmpty() ? QCoreApplication::translate("StartDialog", "Play From %1") : resumeText;
    // The beginning button is listed first, so index 1 is the resume button.
    return DialogBox::show(
        widthW, QString(),
        {{QCoreApplication::translate("StartDialog", "Play from the beginning"), Theme::grey,
          [play] { play(std::nullopt); }},
         {resume.arg(at), Theme::grey,
          [play, positionMs] { play(positionMs); }}},
        1);
}

} // namespace StartDialog
