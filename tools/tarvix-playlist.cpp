// tarvix-playlist [--zh] FILE
// Prints the compact JSON text that activating FILE as a file source stores as the active
// list ("[]" when it yields no channels), followed by a line break.
// tarvix-playlist --guide [--at EPOCH] [--zh] FILE
// Loads the guides FILE's header names, as the live player does, and prints one object per
// channel in list order: {"name","guide","now","next"} (the matched guide channel id and the
// titles on at EPOCH, default now; null where there is none).
// tarvix-playlist --catchup NAME --start EPOCH --end EPOCH [--now EPOCH] [--zh] FILE
// Prints the archive address the player opens for the programme from START to END, watched at
// NOW (default now), on the first channel named NAME (its first address); exit status 1 with
// one line saying why when there is none.
// Exit status: 0 printed, 1 file cannot be read (missing, not a regular file, over 64 MiB or
// not UTF-8), 2 usage.

#include "core/CatchupAddress.h"
#include "core/GuideLoader.h"
#include "core/PlaylistFile.h"
#include "core/PlaylistGuideTags.h"
#include "core/PlaylistParser.h"
#include "tool/FieldLines.h"
#include "tool/JsonText.h"
#include "tool/PackageInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int usage(std::FILE *to, int status)
{
    std::fputs("usage: tarvix-playlist [--zh] FILE\n"
               "       tarvix-playlist --guide [--at EPOCH] [--zh] FILE\n"
               "       tarvix-playlist --catchup NAME --start EPOCH --end EPOCH [--now EPOCH] [--zh] FILE\n"
               "Prints the channel list that FILE yields as compact JSON.\n"
               "  --zh        name the default group in Chinese\n"
               "  --guide     print each channel's guide match and the programmes on now and next\n"
               "  --at EPOCH  the moment for --guide, in seconds since 1970 (default: now)\n"
               "  --catchup NAME  print the archive address of channel NAME's programme from\n"
               "              --start to --end watched at --now (seconds since 1970; default now)\n"
               "  --version   print the version\n",
               to);
    return status;
}

QString jsonOrNull(const QString &text, bool present)
{
    return present ? JsonText::quote(text) : u"null"_s;
}

// Loads the guides of the list and prints one line of JSON objects, one per channel.
int printGuide(const QString &text, const QString &defaultGroup, qint64 at)
{
    const PlaylistGuideTags tags = PlaylistGuideTags::read(text, defaultGroup);
    int status = 0;
    QObject context;
    GuideLoader::load(tags.guideUrls, at, &context, [&](const GuideLoader::Result &result) {
        for (const QString &failure : result.failures)
            FieldLines::print({u"tarvix-playlist: guide "_s + failure}, stderr);
        QString out = u"["_s;
        for (qsizetype i = 0; i < tags.channels.size(); ++i) {
            const PlaylistIndex::TaggedChannel &channel = tags.channels.at(i);
            const QString id = result.guide->match(channel.tvgId, channel.tvgName, channel.name);
            const XmltvGuide::NowNext nowNext = id.isEmpty() ? XmltvGuide::NowNext{} : result.guide->at(id, at);
            if (i > 0)
                out += u',';
            out += u"{\"name\":"_s + JsonText::quote(channel.name) + u",\"guide\":"_s + jsonOrNull(id, !id.isEmpty())
                + u",\"now\":"_s + jsonOrNull(nowNext.now ? nowNext.now->title : QString(), nowNext.now)
                + u",\"next\":"_s + jsonOrNull(nowNext.next ? nowNext.next->title : QString(), nowNext.next)
                + u'}';
        }
        out += u"]\n"_s;
        const QByteArray utf8 = out.toUtf8();
        if (std::fwrite(utf8.data(), 1, size_t(utf8.size()), stdout) != size_t(utf8.size()) || std::fflush(stdout) != 0)
            status = 1;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    return status;
}

// Prints the archive address of a programme on the first channel named name.
int printCatchup(const QString &text, const QString &defaultGroup, const QString &name,
                 const CatchupAddress::Programme &programme, qint64 now)
{
    QByteArray unsealed;
    const QByteArray utf8 = text.toUtf8();
    const PlaylistIndex index(PlaylistParser::readable(utf8, unsealed), defaultGroup);
    for (const ChannelList &group : index.groups()) {
        for (const Channel &channel : group.channels) {
            if (channel.name != name)
                continue;
            const PlaylistGuideTags tags = PlaylistGuideTags::read(text, defaultGroup);
            const CatchupAddress::Result result = CatchupAddress::build(
                tags.catchupOf(tags.tagsOf(channel.group, channel.name)), channel.urls.value(0), programme, now);
            if (!result.ok()) {
                std::fprintf(stderr, "tarvix-playlist: no archive address: %s\n",
                             qPrintable(CatchupAddress::reasonText(result.refusal)));
                return 1;
            }
            FieldLines::print({result.url});
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    FieldLines::print({u"tarvix-playlist: no archive address: no channel is named "_s + name}, stderr);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    bool chinese = false;
    bool guide = false;
    std::optional<qint64> at;
    std::optional<QString> catchup;
    std::optional<qint64> start;
    std::optional<qint64> end;
    std::optional<qint64> now;
    QString path;
    // The number after an option; false when it is missing or not one.
    const auto number = [&](qsizetype &i, std::optional<qint64> &into) {
        bool ok = false;
        into = i + 1 < args.size() ? args.at(++i).toLongLong(&ok) : 0;
        return ok;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == u"--catchup"_s) {
            if (i + 1 >= args.size())
                return usage(stderr, 2);
            catchup = args.at(++i);
        }
        else if (arg == u"--start"_s || arg == u"--end"_s || arg == u"--now"_s) {
            if (!number(i, arg == u"--start"_s ? start : arg == u"--end"_s ? end : now))
                return usage(stderr, 2);
        }
        else if (arg == u"--zh"_s)
            chinese = true;
        else if (arg == u"--guide"_s)
            guide = true;
        else if (arg == u"--at"_s) {
            bool number = false;
            at = i + 1 < args.size() ? args.at(++i).toLongLong(&number) : 0;
            if (!number)
                return usage(stderr, 2);
        }
        else if (arg == u"-h"_s || arg == u"--help"_s)
            return usage(stdout, 0);
        else if (arg == u"--version"_s)
            return printVersion("tarvix-playlist");
        else if (arg.startsWith(u'-'))
            return usage(stderr, 2);
        else if (path.isEmpty())
            path = arg;
        else
            return usage(stderr, 2);
    }
    if (path.isEmpty() || (at && !guide) || (catchup && (guide || !start || !end))
        || (!catchup && (start || end || now)))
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

    if (catchup) {
        return printCatchup(QString::fromUtf8(read.utf8), PlaylistParser::defaultGroupName(chinese), *catchup,
                            {*start, *end, {}}, now.value_or(QDateTime::currentSecsSinceEpoch()));
    }
    if (guide) {
        return printGuide(QString::fromUtf8(read.utf8), PlaylistParser::defaultGroupName(chinese),
                          at.value_or(QDateTime::currentSecsSinceEpoch()));
    }

    // Written group by group: the list is never held a second time as text.
    bool written = true;
    PlaylistParser::writeJson(read.utf8, PlaylistParser::defaultGroupName(chinese), [&](QByteArrayView piece) {
        written = written && std::fwrite(piece.data(), 1, size_t(piece.size()), stdout) == size_t(piece.size());
    });
    written = written && std::fputc('\n', stdout) != EOF;
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}
