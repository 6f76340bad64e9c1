/*
 * escaped rewrites a field one character at a time; print escapes every field, joins them with
 * tabs, adds a line feed and writes the UTF-8 bytes in one fwrite.
 */
#include "FieldLines.h"

using namespace Qt::StringLiterals;

namespace FieldLines {

QString escaped(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"_s; break;
        case u'\t': out += u"\\t"_s; break;
        case u'\n': out += u"\\n"_s; break;
        case u'\r': out += u"\\r"_s; break;
        case 0x2028:
        case 0x2029: out += u"\\u%1"_s.arg(c.unicode(), 4, 16); break;
        default:
            // Other controls become at least two upper-case hex digits: 0x1B gives "\x1B", 0x7
            // gives "\x07".
            if (c.category() == QChar::Other_Control)
                out += u"\\x"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
            else
                out += c;
        }
    }
    return out;
}

void print(const QStringList &fields, std::FILE *to)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &field : fields)
        out.append(escaped(field));
    const QByteArray bytes = out.join(u'\t').toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

} // namespace FieldLines
