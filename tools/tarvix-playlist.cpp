// tarvix-playlist [--zh] FILE
// Prints the compact JSON text that activating FILE as a file source stores as the active
// list ("[]" when it yields no channels), followed by a line break.
// Exit status: 0 printed, 1 file cannot be read (missing, not a regular file, over 64 MiB or
// not UTF-8), 2 usage.

#include "core/PlaylistFile.h"
#include "core/PlaylistParser.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int usage(std::FILE *to, int status)
{
    std::fputs("usage: tarvix-playlist [--zh] FILE\n"
               "Prints the channel list that FILE yields as compact JSON.\n"
               "  --zh  name the default group in Chinese\n",
               to);
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    bool chinese = false;
    QString path;
    for (const QString &arg : args) {
        if (arg == u"--zh"_s)
            chinese = true;
        else if (arg == u"-h"_s || arg == u"--help"_s)
            return usage(stdout, 0);
        else if (arg.startsWith(u'-'))
            return usage(stderr, 2);
        else if (path.isEmpty())
            path = arg;
        else
            return usage(stderr, 2);
    }
    if (path.isEmpty())
        return usage(stderr, 2);

    const PlaylistFile::Bytes read = PlaylistFile::readSavedBytes(path);
    if (read.outcome == PlaylistFile::Outcome::Unreadable) {
        std::fprintf(stderr, "tarvix-playlist: cannot read %s as UTF-8 text from a regular file\n",
                     qPrintable(path));
        return 1;
    }
    if (read.outcome == PlaylistFile::Outcome::TooLarge) {
        std::fprintf(stderr, "tarvix-playlist: %s is larger than %lld bytes\n", qPrintable(path),
                     static_cast<long long>(PlaylistFile::maxListBytes));
        return 1;
    }

    // Written group by group: the list is never held a second time as text.
    bool written = true;
    PlaylistParser::writeJson(read.utf8, PlaylistParser::defaultGroupName(chinese), [&](QByteArrayView piece) {
        written = written && std::fwrite(piece.data(), 1, size_t(piece.size()), stdout) == size_t(piece.size());
    });
    written = written && std::fputc('\n', stdout) != EOF;
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}
