/*
 * Builds compact JSON text by string concatenation: quote() escapes one string, while object() and
 * array() join pieces that are already JSON text without checking them.
 */
#include "tool/JsonText.h"

#include <algorithm>

namespace JsonText {

namespace {
bool needsEscape(QChar c)
{
    return c.unicode() < 0x20 || c == QLatin1Char('"') || c == QLatin1Char('\\');
}
} // namespace

QString quote(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    // Most texts need no escaping: copy the run before the first special character at once.
    const auto first = std::find_if(text.cbegin(), text.cend(), needsEscape);
    out.append(QStringView(text.cbegin(), first));
    for (auto it = first; it != text.cend(); ++it) {
        const QChar c = *it;
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString quoteOrNull(const std::optional<QString> &text)
{
    return text ? quote(*text) : QStringLiteral("null");
}

QString object(const std::vector<std::pair<QString, QString>> &members)
{
    QString out = QStringLiteral("{");
    bool first = true;
    // Keys are quoted here, but each value is inserted as raw text, so callers must pass valid
    // JSON such as quote(x) or "42". No members gives {}.
    for (const auto &[key, raw] : members) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += quote(key);
        out += QLatin1Char(':');
        out += raw;
    }
    out += QLatin1Char('}');
    return out;
}

QString array(const QStringList &values)
{
    // No values gives [].
    return QLatin1Char('[') + values.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace JsonText
