#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// What the backend answers to an update check: the call's form fields are checked (present,
// well formed, signed as Request signs, stamped within 5 minutes of the backend's clock) and
// the newest release of the caller's platform is offered when its version is higher. Every
// refusal is {"succeed": 0, "error_desc": why}, the reasons a user may see in the language the
// call asked for. No I/O; any thread.
namespace UpdateAnswer {

inline constexpr qint64 maxClockSkewSeconds = 5 * 60;

struct Release {
    qint64 version = 0;
    QString url;
    bool forced = false;
};

// The release offered to a platform, if any.
using ReleaseOf = std::function<std::optional<Release>(const QString &platform)>;

struct Answer {
    QJsonObject reply;
    // For the backend's log: what was asked and the outcome; never the sign.
    QString outcome;
};

// fields: the form's names and values, nothing when the body was not a multipart form.
// nowSeconds: the backend's Unix time. chinese: the call's accept-language is Chinese.
Answer answer(const std::optional<QList<std::pair<QString, QString>>> &fields, qint64 nowSeconds, bool chinese,
              const ReleaseOf &releaseOf);

// {"succeed": 0, "error_desc": why}, compact.
QByteArray refusal(const QString &why);

// Outside text in a log line: printable, at most 40 characters, no spaces or line breaks;
// "-" for none.
QString loggable(const QString &text);

} // namespace UpdateAnswer
