// tarvix-mediaserver [--emby|--jellyfin] ADDRESS [--search TERM | --item ID]
// Signs in to an Emby or Jellyfin server as the sign-in form does (ADDRESS is read as the form
// reads it: "host:8096" gets "http://") and prints what the movie screens would show, through
// the same requests and records, as lines of tab-separated fields:
//   without options, the movie home: "tab TITLE TOTAL" per tab in the home's order, then the
//   first page of each tab as "item TAB-TITLE TYPE ID NAME YEAR";
//   --search TERM: "item search TYPE ID NAME YEAR" per result;
//   --item ID: "detail TYPE NAME YEAR", the facts of the detail page as "fact LABEL VALUE"
//   (Area, Genres, Director, Main Actors), "person TYPE NAME" per person kept, then for a
//   video "stream ADDRESS" and one "subtitle TITLE ADDRESS" per external subtitle, as the
//   player gets them, then where the server offers them "segment KIND START_MS END_MS" per
//   skippable segment and "trickplay WIDTH HEIGHT TILE_W TILE_H COUNT INTERVAL_MS", and for a
//   series "season ID NAME" per season.
// Fields are printed escaped, so that no text from the server can end a field or a line: a
// backslash as "\\", tab, line feed and carriage return as "\t", "\n", "\r", any other control
// character as "\xHH" and the line and paragraph separators as "\u2028" and "\u2029".
// Without --emby or --jellyfin the server's public system information (GET
// /System/Info/Public, then /emby/System/Info/Public) tells which it is, said on stderr. The
// login comes from TARVIX_MEDIASERVER_USER and TARVIX_MEDIASERVER_PASSWORD; neither it nor the
// token is printed.
// Exit status: 0 done; 1 the sign-in failed, a request failed or its reply cannot be read (one
// line saying why); 2 usage; 3 the server ended the session after the sign-in.

#include "core/MediaItemReader.h"
#include "core/MediaServerApi.h"
#include "core/MediaServerForm.h"
#include "tool/HttpClient.h"
#include "tool/HttpResult.h"
#include "tool/PackageInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringList>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

int usage(std::FILE *to, int status)
{
    std::fputs("usage: tarvix-mediaserver [--emby|--jellyfin] ADDRESS [--search TERM | --item ID]\n"
               "Signs in to an Emby or Jellyfin server and prints the movie home as Tarvix shows it,\n"
               "the results of a search, or one item with its stream and subtitle addresses.\n"
               "  --emby, --jellyfin  the server's kind (default: asked of the server)\n"
               "  --search TERM       print the results of a search\n"
               "  --item ID           print one item: its facts, people, stream and subtitles\n"
               "  --version           print the version\n"
               "The login is read from TARVIX_MEDIASERVER_USER and TARVIX_MEDIASERVER_PASSWORD.\n",
               to);
    return status;
}

QString escaped(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"_s; break;
        case u'\t': out += u"\\t"_s; break;
        case u'\n': out += u"\\n"_s; break;
        case u'\r': out += u"\\r"_s; break;
        case 0x2028:
        case 0x2029: out += u"\\u%1"_s.arg(c.unicode(), 4, 16); break;
        default:
            if (c.category() == QChar::Other_Control)
                out += u"\\x"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
            else
                out += c;
        }
    }
    return out;
}

void print(const QStringList &fields, std::FILE *to = stdout)
{
    QStringList out;
    for (const QString &field : fields)
        out.append(escaped(field));
    const QByteArray bytes = out.join(u'\t').toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QStringList itemLine(const QString &tabTitle, const Item &item)
{
    return {u"item"_s, tabTitle, text(item.type), text(item.id), text(item.name), text(item.year)};
}

// One device id per user of this tool, so that repeated runs show on the server as one device.
QString deviceIdFor(const QString &user)
{
    const QByteArray hex = QCryptographicHash::hash("tarvix-mediaserver\n" + user.toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-'
                               + hex.mid(20));
}

struct Home {
    QList<Item> tabs;
    QList<MediaItemReader::Page> pages;
};

// What the player offers beside an item's picture, asked for as the player asks, where the
// server offers it: "segment KIND START_MS END_MS" per skippable segment (END_MS empty for
// credits that run to the end), then "trickplay WIDTH HEIGHT TILE_W TILE_H COUNT INTERVAL_MS"
// (for Emby from its BIF archive: one thumbnail per tile). A request that fails prints
// nothing of its kind: the player plays on without it.
void printExtras(const std::shared_ptr<MediaServerApi> &api, const QString &itemId, bool segments, bool thumbnails,
                 QObject *context, std::function<void()> done)
{
    auto printThumbnails = [api, itemId, thumbnails, context, done] {
        if (!thumbnails)
            return done();
        const auto line = [](const Trickplay::Info &i) {
            print({u"trickplay"_s, QString::number(i.width), QString::number(i.height), QString::number(i.tileWidth),
                   QString::number(i.tileHeight), QString::number(i.thumbnailCount), QString::number(i.intervalMs)});
        };
        if (api->dialect() == MediaServerDialect::Jellyfin) {
            api->trickplay(itemId, itemId, context, [line, done](const MediaServerApi::Outcome &,
                                                                 const std::optional<Trickplay::Info> &info) {
                if (info)
                    line(*info);
                done();
            });
            return;
        }
        api->bif(itemId, Trickplay::preferredWidth, context,
                 [line, done](const MediaServerApi::Outcome &, const std::shared_ptr<Trickplay::BifArchive> &archive) {
            if (archive)
                line(archive->describe());
            done();
        });
    };
    if (!segments)
        return printThumbnails();
    api->segments(itemId, context, [printThumbnails](const MediaServerApi::Outcome &,
                                                     const QList<MediaSegments::Segment> &list) {
        for (const MediaSegments::Segment &s : list)
            print({u"segment"_s, MediaSegments::kindName(s.kind), QString::number(s.startMs),
                   s.endMs ? QString::number(*s.endMs) : QString()});
        printThumbnails();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::optional<QString> kind;
    QString address;
    std::optional<QString> term;
    std::optional<QString> itemId;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == u"--emby"_s) {
            kind = NetworkFolder::emby;
        } else if (arg == u"--jellyfin"_s) {
            kind = NetworkFolder::jellyfin;
        } else if (arg == u"--search"_s || arg == u"--item"_s) {
            if (i + 1 >= args.size() || term || itemId)
                return usage(stderr, 2);
            (arg == u"--search"_s ? term : itemId) = args[++i];
        } else if (arg == u"-h"_s || arg == u"--help"_s) {
            return usage(stdout, 0);
        } else if (arg == u"--version"_s) {
            return printVersion("tarvix-mediaserver");
        } else if (arg.startsWith(u'-') || !address.isEmpty()) {
            return usage(stderr, 2);
        } else {
            address = arg;
        }
    }
    if (term && term->trimmed().isEmpty()) {
        print({u"Input Keywords"_s}, stderr);
        return 2;
    }

    auto checked = MediaServerForm::check(kind.value_or(NetworkFolder::emby), {}, u"http://"_s, address,
                                          qEnvironmentVariable("TARVIX_MEDIASERVER_USER"),
                                          qEnvironmentVariable("TARVIX_MEDIASERVER_PASSWORD"));
    switch (checked.problem) {
    case MediaServerForm::Problem::None: break;
    case MediaServerForm::Problem::UrlEmpty: return usage(stderr, 2);
    case MediaServerForm::Problem::UserNameEmpty: print({u"UserName Can Not Be Null"_s}, stderr); return 2;
    case MediaServerForm::Problem::PasswordEmpty: print({u"Password Can Not Be Null"_s}, stderr); return 2;
    }

    QObject context;
    // Loads the first page of the next tab; lives as long as the run.
    std::function<void()> nextTab;
    // Asks the server what it is (attempt 0 without the Emby prefix, 1 with it).
    std::function<void(int)> ask;
    auto fail = [&](const QString &what, const MediaServerApi::Outcome &outcome) {
        print({what + u": "_s + outcome.reason}, stderr);
        app.exit(outcome.failure == MediaServerApi::Failure::SessionEnded ? 3 : 1);
    };
    auto finish = [&] { app.exit(std::fflush(stdout) == 0 ? 0 : 1); };
    const MediaServerDialects::ClientInfo client{deviceIdFor(*checked.record.userName), getPackageVersion()};

    // Signs in and prints what was asked for.
    std::function<void()> run = [&] {
        MediaServerApi::signIn(checked.record, client, &context, [&](const MediaServerApi::Outcome &signedIn, const NetworkFolder &source) {
            if (!signedIn.ok())
                return fail(u"Sign-in failed"_s, signedIn);
            const auto api = std::make_shared<MediaServerApi>(source);
            if (term) {
                api->search(term->trimmed(), &context, [&](const MediaServerApi::Outcome &o, const MediaItemReader::Page &page) {
                    if (!o.ok())
                        return fail(u"Search failed"_s, o);
                    for (const Item &item : page.items)
                        print(itemLine(u"search"_s, item));
                    finish();
                });
                return;
            }
            if (itemId) {
                api->send(api->detailsRequest(*itemId), &context, [&, api](const MediaServerApi::Outcome &o, const QJsonObject &reply) {
                    if (!o.ok())
                        return fail(u"Item failed"_s, o);
                    // Completed as the detail pages complete it.
                    Item item = MediaItemReader::detailOf(reply);
                    api->completeDetails(reply, item);
                    print({u"detail"_s, text(item.type), text(item.name), text(item.year)});
                    const QList<std::pair<QString, std::optional<QString>>> facts{
                        {u"Area"_s, item.area}, {u"Genres"_s, item.genres}, {u"Director"_s, item.director},
                        {u"Main Actors"_s, item.actors}};
                    for (const auto &[label, value] : facts)
                        print({u"fact"_s, label, text(value)});
                    for (const People &person : item.people)
                        print({u"person"_s, person.type, person.name});
                    if (MediaItemReader::firstMediaSource(reply)) {
                        print({u"stream"_s, text(item.url)});
                        for (const JSubtitle &s : item.subtitles)
                            print({u"subtitle"_s, s.displayTitle, s.url});
                    }
                    if (item.type != u"Series"_s) {
                        // What the server offers, by its version, as the player decides it.
                        MediaServerApi::serverFeatures(api->source().networkAddress.value_or(QString()), api->dialect(), &context,
                                                       [&, api](const MediaServerApi::Outcome &, const ServerFeatures &f) {
                            const bool jellyfin = api->dialect() == MediaServerDialect::Jellyfin;
                            printExtras(api, *itemId, jellyfin ? f.mediaSegments : f.chapterMarkers, f.trickplay,
                                        &context, finish);
                        });
                        return;
                    }
                    api->seasons(text(item.id), &context, [&](const MediaServerApi::Outcome &so, const QList<Season> &seasons) {
                        if (!so.ok())
                            return fail(u"Seasons failed"_s, so);
                        for (const Season &season : seasons)
                            print({u"season"_s, season.id, season.name});
                        finish();
                    });
                });
                return;
            }
            api->tabs(&context, [&, api](const MediaServerApi::Outcome &o, const QList<Item> &tabs) {
                if (!o.ok())
                    return fail(u"Libraries failed"_s, o);
                auto home = std::make_shared<Home>(Home{tabs, {}});
                // The first page of each tab in turn, then everything is printed at once.
                nextTab = [&, api, home] {
                    if (home->pages.size() == home->tabs.size()) {
                        for (qsizetype i = 0; i < home->tabs.size(); ++i) {
                            const auto &page = home->pages[i];
                            print({u"tab"_s, text(home->tabs[i].name),
                                   QString::number(page.total >= 0 ? page.total : page.entries)});
                        }
                        for (qsizetype i = 0; i < home->tabs.size(); ++i) {
                            for (const Item &item : home->pages[i].items)
                                print(itemLine(text(home->tabs[i].name), item));
                        }
                        return finish();
                    }
                    const Item &tab = home->tabs[home->pages.size()];
                    api->tabPage(tab, 1, MediaServerApi::SortOrder::ByName, &context, [&, home](const MediaServerApi::Outcome &o, const MediaItemReader::Page &page) {
                        if (!o.ok())
                            return fail(text(home->tabs[home->pages.size()].name) + u" failed"_s, o);
                        home->pages.append(page);
                        nextTab();
                    });
                };
                nextTab();
            });
        });
    };
    if (kind) {
        run();
    } else {
        // Jellyfin names its product in the public information; Emby answers there too, and
        // under its own prefix.
        const QString base = *checked.record.networkAddress;
        ask = [&, base](int attempt) {
            const QString path = attempt == 0 ? u"/System/Info/Public"_s : u"/emby/System/Info/Public"_s;
            HttpRequest request = HttpRequest::get(QUrl(base + path));
            request.withTimeouts(MediaServerApi::timeoutMs, MediaServerApi::timeoutMs)
                .withDeadline(MediaServerApi::deadlineMs)
                .withMaxBody(MediaServerApi::maxReplyBytes);
            MediaServerApi::sendForObject(request, &context, [&, attempt](const MediaServerApi::Outcome &o,
                                                                        const QJsonObject &info) {
                if (!o.ok()) {
                    if (attempt == 0 && o.failure != MediaServerApi::Failure::Unreachable
                        && o.failure != MediaServerApi::Failure::TimedOut)
                        return ask(1);
                    return fail(u"Server kind unknown"_s, o);
                }
                const bool jellyfin = attempt == 0
                    && info.value("ProductName"_L1).toString().contains(u"Jellyfin"_s, Qt::CaseInsensitive);
                checked.record.protocol = jellyfin ? NetworkFolder::jellyfin : NetworkFolder::emby;
                print({u"Server kind: "_s + *checked.record.protocol}, stderr);
                run();
            });
        };
        ask(0);
    }
    return app.exec();
}
