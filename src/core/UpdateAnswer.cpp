/*
 * Checks an update request's form fields in a fixed order: presence and format, then the
 * signature, then clock skew. Only when all three pass does it ask releaseOf for the platform's
 * release and build the reply. Every failure returns a refusal together with a log outcome. The
 * outcome includes the caller's platform and version, passed through loggable().
 */
#include "core/UpdateAnswer.h"

#include "tool/Request.h"

#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>

namespace UpdateAnswer {

namespace {

// Equal texts, compared in a time that does not depend on where they differ.
bool sameText(const QByteArray &a, const QByteArray &b)
{
    // A length mismatch returns at once; equal-length inputs always run the full loop, which ORs
    // together every byte difference.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QJsonObject refused(const QString &why)
{
    return QJsonObject{{QStringLiteral("succeed"), 0}, {QStringLiteral("error_desc"), why}};
}

// Texts a user may see as a toast, in the language the call asked for.
QString userText(bool chinese, const char *english, const char *chineseText)
{
    return chinese ? QString::fromUtf8(chineseText) : QString::fromUtf8(english);
}

} // namespace

QByteArray refusal(const QString &why)
{
    return QJsonDocument(refused(why)).toJson(QJsonDocument::Compact);
}

QString loggable(const QString &text)
{
    QString out;
    for (const QChar c : text.left(40))
        out += c.isPrint() && c != u' ' ? c : u'?';
    return out.isEmpty() ? QStringLiteral("-") : out;
}

Answer answer(const std::optional<QList<std::pair<QString, QString>>> &fields, qint64 nowSeconds, bool chinese,
              const ReleaseOf &releaseOf)
{
    if (!fields)
        return {refused(QStringLiteral("Malformed request")), QStringLiteral("refused: not a multipart form")};
    QHash<QString, QString> f;
    // If a field name repeats, the last value wins, because insert replaces the earlier one.
    for (const auto &[name, value] : *fields)
        f.insert(name, value);
    const QString platform = f.value(QStringLiteral("platform"));
    const QString uid = f.value(QStringLiteral("uid"));
    const QString timestamp = f.value(QStringLiteral("timestamp"));
    const QString who = QStringLiteral("platform=%1 version=%2 ")
                            .arg(loggable(platform), loggable(f.value(QStringLiteral("version"))));
    bool versionOk = false;
    const qint64 version = f.value(QStringLiteral("version")).toLongLong(&versionOk);
    // The timestamp must be 1 to 12 digits, so it fits in a qint64 and cannot be negative when
    // converted for the skew check.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    // version must parse as a non-negative integer. uid and sign only need to be present and may
    // be empty.
    if (!f.contains(QStringLiteral("platform")) || !f.contains(QStringLiteral("uid"))
        || !f.contains(QStringLiteral("sign")) || !versionOk || version < 0 || !digits.match(timestamp).hasMatch())
        return {refused(QStringLiteral("Malformed request")), who + QStringLiteral("refused: fields missing or malformed")};
    const QString expected = Request::signOf(uid, timestamp);
    // An empty expected sign is refused before any comparison, so an empty sign field can never
    // match it.
    if (expected.isEmpty() || !sameText(expected.toUtf8(), f.value(QStringLiteral("sign")).toUtf8()))
        return {refused(userText(chinese, "Invalid signature", "签名无效")), who + QStringLiteral("refused: bad sign")};
    // The timestamp may be at most 300 seconds off in either direction; 301 seconds ahead or
    // behind is refused.
    if (qAbs(nowSeconds - timestamp.toLongLong()) > maxClockSkewSeconds)
        return {refused(userText(chinese, "The system clock is more than 5 minutes off; please set the time.",
                                 "系统时间偏差超过5分钟，请校准时间")),
                who + QStringLiteral("refused: stale timestamp")};
    const std::optional<Release> release = releaseOf(platform);
    QJsonObject reply{{QStringLiteral("succeed"), 1}, {QStringLiteral("update"), 0}};
    // No release, or a release that is not newer, gives succeed 1 with update 0. Equal versions
    // count as up to date.
    if (!release || release->version <= version)
        return {reply, who + QStringLiteral("up to date")};
    reply.insert(QStringLiteral("update"), 1);
    reply.insert(QStringLiteral("update_url"), release->url);
    reply.insert(QStringLiteral("forced_update"), release->forced ? 1 : 0);
    return {reply, who + (release->forced ? QStringLiteral("forced update to %1") : QStringLiteral("update to %1"))
                             .arg(release->version)};
}

} // namespace UpdateAnswer
