#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

// The command-line tools print what servers and files say as lines of tab-separated fields.
// Each field is escaped so that no outside text can end a field or a line, or reach the
// terminal as a control sequence: a backslash as "\\", tab, line feed and carriage return as
// "\t", "\n", "\r", any other control character as "\xHH" and the line and paragraph
// separators as "\u2028" and "\u2029".
namespace FieldLines {

QString escaped(const QString &field);
// Writes the fields, escaped and joined by tabs, and a line feed.
void print(const QStringList &fields, std::FILE *to = stdout);

} // namespace FieldLines
