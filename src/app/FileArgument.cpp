/*
 * Turns a command-line argument into the choice a player opens with, then opens that player. Web
 * addresses, folders and local files missing from their folder's listing become a one-item video
 * choice built by single. A file found in the listing goes with the whole listing to the folder
 * play list's chooser. Its result is kept only when it is a video, audio or photo choice that
 * still holds the file. open routes on the kind, and anything but audio or photo goes to the file
 * video player.
 */
#include "app/FileArgument.h"

#include "controls/Navigator.h"
#include "core/FileKinds.h"
#include "core/LocalFolder.h"
#include "files/Screens.h"
#include "models/NetworkFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace FileArgument {

namespace {

bool isWebAddress(const QString &argument)
{
    return argument.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || argument.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

FileChoice single(const QString &location, const QString &name)
{
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.location = location;
    Item item;
    item.id = QStringLiteral("0");
    item.name = name.isEmpty() ? location : name;
    item.url = location;
    choice.items = {item};
    return choice;
}

} // namespace

QString normalized(const QString &argument, const QString &workingDir)
{
    if (isWebAddress(argument) || argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return argument;
    // cleanPath folds . and .. segments: ../b.mkv with working folder /home/u/a gives
    // /home/u/b.mkv.
    return QDir::cleanPath(QDir(workingDir).absoluteFilePath(argument));
}

FileChoice choiceFor(const QString &argument)
{
    if (isWebAddress(argument))
        return single(argument, QUrl(argument).fileName());
    const QString path = argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
        ? QUrl(argument).toLocalFile()
        : argument;
    const QFileInfo file(path);
    const QString absolute = file.absoluteFilePath();
    const LocalFolder::Listing listing = LocalFolder::list(file.absolutePath());
    if (!listing.ok || file.isDir())
        return single(absolute, file.fileName());
    const auto chosen = std::find_if(listing.entries.cbegin(), listing.entries.cend(), [&](const FolderEntry &e) {
        return !e.isFolder && e.name == file.fileName();
    });
    if (chosen == listing.entries.cend())
        return single(absolute, file.fileName());
    const FileKinds::FileKind kind = FileKinds::kindOf(chosen->path, FileKinds::Origin::Local);
    // The browser of the area the file belongs to decides what its listing shows.
    const QString area = kind == FileKinds::FileKind::Audio ? NetworkFolder::music : NetworkFolder::movie;
    const FileChoice choice = FolderPlayList::local().choose(listing.entries, *chosen, area);
    // The chooser's result counts only if the file itself is in it: photos are matched by location
    // in the photo list, other kinds by an item's url.
    const bool listed = choice.kind == FileKinds::FileKind::Photo
        ? choice.photos.contains(choice.location)
        : std::any_of(choice.items.cbegin(), choice.items.cend(),
                      [&](const Item &item) { return item.url == choice.location; });
    if ((choice.kind == FileKinds::FileKind::Video || choice.kind == FileKinds::FileKind::Audio
         || choice.kind == FileKinds::FileKind::Photo)
        && listed)
        return choice;
    // Listed, but the chooser dropped the file or chose another kind: it plays alone under its
    // listed path and name.
    return single(chosen->path, chosen->name);
}

void open(const QString &argument)
{
    const FileChoice choice = choiceFor(argument);
    auto &nav = Navigator::instance();
    switch (choice.kind) {
    case FileKinds::FileKind::Audio:
        nav.open<Screen::AudioPlayer>(choice);
        return;
    case FileKinds::FileKind::Photo:
        nav.open<Screen::PhotoViewer>(choice);
        return;
    default:
        nav.open<Screen::FileVideoPlayer>(choice);
        return;
    }
}

} // namespace FileArgument
