// tarvix-webdav [--movies|--music] ADDRESS [PATH]
// Runs the connection test of a WebDAV server and prints one of its folders as the folder
// browser lists it for the area (every entry that is not hidden when no area is given): one
// line per entry, tab-separated: kind, name, size, date, and the address a player is given
// (for a folder, the folder's address), each field escaped (tool/FieldLines.h) so that no name
// from the server can end a field or a line or reach the terminal as a control sequence.
// ADDRESS is read as the server form reads it, so "host:5005" or "host/dav/movies" work; PATH,
// when given, is the folder instead.
// The login comes from TARVIX_WEBDAV_USER and TARVIX_WEBDAV_PASSWORD and is never printed.
// Exit status: 0 listed; 1 the server refused or could not be reached ("Connect Failed: "
// and the reason), or the listing failed ("Connection Error: " and the reason; a listing ends
// after 60 s or 64 MiB at most); 2 usage.

#include "core/FileKinds.h"
#include "core/FolderPlayList.h"
#include "core/WebdavAddress.h"
#include "core/WebdavClient.h"
#include "tool/FieldLines.h"
#include "tool/Formatting.h"
#include "tool/PackageInfo.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int usage(std::FILE *to, int status)
{
    std::fputs("usage: tarvix-webdav [--movies|--music] ADDRESS [PATH]\n"
               "Tests the connection to a WebDAV server and lists a folder as Tarvix shows it.\n"
               "  --movies  list what the Movies area shows (folders and videos)\n"
               "  --music   list what the Music area shows (folders and audio)\n"
               "  --version print the version\n"
               "The login is read from TARVIX_WEBDAV_USER and TARVIX_WEBDAV_PASSWORD.\n",
               to);
    return status;
}

using FieldLines::print;

QString kindName(const FolderEntry &e)
{
    using FileKinds::FileKind;
    if (e.isFolder)
        return u"folder"_s;
    switch (FileKinds::kindOf(e.path, FileKinds::Origin::Webdav)) {
    case FileKind::Installer: return u"installer"_s;
    case FileKind::Photo: return u"photo"_s;
    case FileKind::Video: return u"video"_s;
    case FileKind::Audio: return u"audio"_s;
    case FileKind::None: return u"none"_s;
    case FileKind::Unsupported: break;
    }
    return u"other"_s;
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? u"-"_s : text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString area;
    QStringList positional;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg == u"--movies"_s)
            area = u"Movie"_s;
        else if (arg == u"--music"_s)
            area = u"Music"_s;
        else if (arg == u"-h"_s || arg == u"--help"_s)
            return usage(stdout, 0);
        else if (arg == u"--version"_s)
            return printVersion("tarvix-webdav");
        else if (arg.startsWith(u'-') && arg != u"-"_s)
            return usage(stderr, 2);
        else
            positional.append(arg);
    }
    if (positional.isEmpty() || positional.size() > 2 || positional[0].trimmed().isEmpty())
        return usage(stderr, 2);

    const QString user = qEnvironmentVariable("TARVIX_WEBDAV_USER").trimmed();
    const QString password = qEnvironmentVariable("TARVIX_WEBDAV_PASSWORD").trimmed();
    if (user.isEmpty() || password.isEmpty()) {
        print({user.isEmpty() ? u"UserName Can Not Be Null"_s : u"Password Can Not Be Null"_s}, stderr);
        return 2;
    }

    const auto normalised = WebdavAddress::normalise(u"http://"_s, positional[0].trimmed());
    QString path = positional.size() > 1 ? positional[1] : normalised.path;
    if (!path.isEmpty() && !path.startsWith(u'/'))
        path.prepend(u'/');

    WebdavClient tester(normalised.address, user, password);
    tester.setTimeouts(WebdavClient::pingTimeoutMs);
    const WebdavClient client(normalised.address, user, password);
    QObject context;
    int status = 1;
    tester.check(path, &context, [&](WebdavClient::Outcome outcome, const QString &reason) {
        if (outcome != WebdavClient::Outcome::Ok) {
            print({u"Connect Failed: "_s + reason}, stderr);
            app.exit(1);
            return;
        }
        client.list(path, &context, [&](const WebdavClient::Listing &listing) {
            if (listing.outcome != WebdavClient::Outcome::Ok) {
                print({u"Connection Error: "_s + listing.reason}, stderr);
                app.exit(1);
                return;
            }
            const FolderPlayList places = FolderPlayList::webdav(client.address());
            for (const FolderEntry &e : FileKinds::shownEntries(listing.entries, area)) {
                const QString address = e.isFolder ? client.folderUrl(e.path) : places.locationOf(e);
                print({kindName(e), e.name, e.isFolder ? u"-"_s : formatFileSize(e.size),
                       orDash(formatDate(e.modified)), address});
            }
            status = std::fflush(stdout) == 0 ? 0 : 1;
            app.exit(status);
        });
    });
    return app.exec();
}
