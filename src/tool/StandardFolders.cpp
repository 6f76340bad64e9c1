/*
 * Answers the documents folder: a path set for tests wins, otherwise the platform's writable
 * documents location.
 */
#include "tool/StandardFolders.h"

#include <QStandardPaths>

namespace StandardFolders {

namespace {
QString g_documents;
}

QString documents()
{
    if (!g_documents.isEmpty())
        return g_documents;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void setDocumentsForTests(const QString &path)
{
    g_documents = path;
}

} // namespace StandardFolders
