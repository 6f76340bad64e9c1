#pragma once

#include <QString>

class QTranslator;

// The active language: Chinese when the system locale's region is "CN", whatever its
// language; English otherwise.
namespace Language {

// The region of a POSIX or BCP-47 locale name ("zh_CN.UTF-8" -> "CN", "en-GB" -> "GB", "C" -> "").
QString regionOf(const QString &localeName);

bool isChineseRegion(const QString &region);

// The region of the system's preferred locale.
QString systemRegion();

// Resolves the language from the system locale and installs the Chinese texts when chosen.
void resolve();

bool isChinese();
// For tests and the root: switch the active language and (un)install the translator.
void setChinese(bool chinese);

} // namespace Language
