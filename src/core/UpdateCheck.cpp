/*
 * Decides when an update check is due, names the platform and parameters it sends, and reads the
 * backend's reply into a Verdict. readReply() treats anything it cannot use as Silent. Only a
 * refusal with a usable reason, or an update field equal to 1, reaches the user.
 */
#include "core/UpdateCheck.h"

#include <QJsonValue>
#include <QSysInfo>

namespace UpdateCheck {

namespace {

// A JSON number without a fraction; nothing for any other kind.
std::optional<qint64> integerOf(const QJsonValue &value)
{
    // Rejects non-numbers and fractions: 1.0 gives 1, 1.5 gives nothing.
    if (!value.isDouble() || value.toDouble() != double(value.toInteger()))
        return std::nullopt;
    return value.toInteger();
}

} // namespace

bool isDue(std::optional<qint64> last, qint64 now)
{
    // A missing last check counts as time 0, so the first check is due at once. For example, now =
    // 90000 gives 90000 > 86400.
    const qint64 previous = last.value_or(0);
    return previous > now || now - previous > intervalSeconds;
}

QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QSysInfo::kernelType();
#endif
}

Request::Params params(const QString &buildNumber)
{
    return {{QStringLiteral("platform"), platformName()}, {QStringLiteral("version"), buildNumber}};
}

Verdict readReply(const std::optional<QJsonObject> &reply)
{
    if (!reply)
        return {};
    const QJsonValue succeed = reply->value(QStringLiteral("succeed"));
    // Only a numeric succeed of 0 is a refusal. A missing or other succeed value goes on to the
    // update fields.
    if (succeed.isDouble() && succeed.toDouble() == 0) {
        const QJsonValue reason = reply->value(QStringLiteral("error_desc"));
        // A refusal without a reason has nothing to say.
        if (!reason.isString() || reason.toString().isEmpty() || reason.toString() == QStringLiteral("Nosession"))
            return {};
        return {Verdict::Kind::Message, reason.toString(), false};
    }
    const QJsonValue updateValue = reply->value(QStringLiteral("update"));
    // A missing update field counts as 0. A present one must be the integer 1, so true or 2 stays
    // silent.
    const std::optional<qint64> update = updateValue.isUndefined() ? std::optional<qint64>(0) : integerOf(updateValue);
    if (update != 1)
        return {};
    const QJsonValue url = reply->value(QStringLiteral("update_url"));
    // update_url may be absent, but if present it must be a string; its value is not passed on.
    if (!url.isUndefined() && !url.isString())
        return {};
    const QJsonValue forcedValue = reply->value(QStringLiteral("forced_update"));
    // Any non-zero integer in forced_update makes the offer forced.
    const std::optional<qint64> forced = forcedValue.isUndefined() ? std::optional<qint64>(0) : integerOf(forcedValue);
    if (!forced)
        return {};
    return {Verdict::Kind::Offer, {}, *forced != 0};
}

} // namespace UpdateCheck
