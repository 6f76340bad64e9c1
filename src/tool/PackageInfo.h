#pragma once

#include <QString>

// The application's version name (dotted numbers), e.g. "1.0.0".
QString getPackageVersion();
// The application's build number.
QString getPackageNumber();
// Prints "PROGRAM VERSION" on standard output, as a program's --version answers; returns 0.
int printVersion(const char *program);
