#pragma once

#include "tool/Request.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The daily question to the backend whether a newer build exists: when it is due, what it
// sends, and what its reply means for the user. No window; the home screen asks and shows.
namespace UpdateCheck {

inline constexpr qint64 intervalSeconds = 86400;
inline const QString path = QStringLiteral("tarvix/check_update");

// Whether a check is due at now (Unix seconds) after the last one (nothing: never). Due when
// more than a day has passed; also when the stored time lies ahead of now, as after a clock
// that was set wrong, which would otherwise stop the checks until that time.
bool isDue(std::optional<qint64> last, qint64 now);

// The system the program runs on, as the backend keys its releases: "Linux", "Windows", ...
QString platformName();

// "platform" and "version" (the build number), in this sequence.
Request::Params params(const QString &buildNumber);

struct Verdict {
    enum class Kind {
        Silent,  // nothing to show: no reply, no update, a "Nosession" refusal, a field of the wrong kind
        Message, // a refusal whose reason the user sees
        Offer,   // a newer build: the update dialog
    };
    Kind kind = Kind::Silent;
    QString message;
    bool forced = false;
};

Verdict readReply(const std::optional<QJsonObject> &reply);

} // namespace UpdateCheck
