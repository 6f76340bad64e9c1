// tarvix-playlist [--zh] FILE
// Prints the compact JSON text that activating FILE as a file source stores as the active
// list ("[]" when it yields no channels), followed by a line break.
// Exit status: 0 printed, 1 file cannot be read (missing or not UTF-8), 2 usage.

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

    const PlaylistFile::Result read = PlaylistFile::readSavedFile(path);
    if (read.outcome == PlaylistFile::Outcome::Unreadable) {
        std::fprintf(stderr, "tarvix-playlist: cannot read %s as UTF-8 text\n",
                     qPrintable(path));
        return 1;
    }

    const QString json = PlaylistParser::toJson(
        PlaylistParser::_getChannels(read.text, PlaylistParser::defaultGroupName(chinese)));
    const QByteArray out = json.toUtf8() + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
