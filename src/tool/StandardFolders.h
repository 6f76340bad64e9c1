#pragma once

#include <QString>

// The standard folders the program writes to.
namespace StandardFolders {

// The application documents folder: the user's documents folder, unless a test points it
// elsewhere.
QString documents();
void setDocumentsForTests(const QString &path);

} // namespace StandardFolders
