// tarvix-mediaserver [--emby|--jellyfin] ADDRESS [--search TERM | --item ID | --next-up]
//                    [--quick-connect [--timeout S]]
// Signs in to an Emby or Jellyfin server as the sign-in form does (ADDRESS is read as the form
// reads it: "host:8096" gets "http://") and prints what the movie screens would show, through
// the same requests and records, as lines of tab-separated fields:
//   without options, the movie home: "tab TITLE TOTAL" per tab in the home's order, then the
//   first page of each tab as "item TAB-TITLE TYPE ID NAME YEAR";
//   --search TERM: "item search TYPE ID NAME YEAR" per result;
//   --next-up: "item next-up TYPE ID NAME EPISODE" per entry of the next-up row;
//   --item ID: "detail TYPE NAME YEAR", "played true|false", the facts of the detail page as "fact LABEL VALUE"
//   (Area, Genres, Director, Main Actors), "person TYPE NAME" per person kept, then for a
//   video "stream ADDRESS" and one "subtitle TITLE ADDRESS" per external subtitle, as the
//   player gets them, then where the server offers them "segment KIND START_MS END_MS" per
//   skippable segment and "trickplay WIDTH HEIGHT TILE_W TILE_H COUNT INTERVAL_MS", and for a
//   series "season ID NAME" per season.
// Fields are printed escaped (tool/FieldLines.h), so that no text from the server can end a
// field or a line.
// Without --emby or --jellyfin the server's public system information (GET
// /System/Info/Public, then /emby/System/Info/Public) tells which it is, said on stderr. The
// login comes from TARVIX_MEDIASERVER_USER and TARVIX_MEDIASERVER_PASSWORD; neither it nor the
// token is printed. With --quick-connect (Jellyfin 10.9 and later) no login is read: "code
// CODE" is printed, to be approved in a signed-in app within the timeout (300 s by default),
// and then the same lines as after a password sign-in.
// Exit status: 0 done; 1 the sign-in failed, a request failed or its reply cannot be read (one
// line saying why, also when Quick Connect is not offered or not approved in time); 2 usage;
// 3 the server ended the session after the sign-in.

#include "core/MediaItemReader.h"
#include "core/MediaServerApi.h"
#include "core/MediaServerForm.h"
#include "core/QuickConnectFlow.h"
#include "tool/FieldLines.h"
#include "tool/HttpClient.h"
#include "tool/HttpResult.h"
#include "tool/PackageInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

int usage(std::FILE *to, int status)
{
    std::fputs("usage: tarvix-mediaserver [--emby|--jellyfin] ADDRESS [--search TERM | --item ID | --next-up]\n"
               "                          [--quick-connect [--timeout S]]\n"
               "Signs in to an Emby or Jellyfin server and prints the movie home as Tarvix shows it,\n"
               "the results of a search, or one item with its stream and subtitle addresses.\n"
               "  --emby, --jellyfin  the server's kind (default: asked of the server)\n"
               "  --search TERM       print the results of a search\n"
               "  --item ID           print one item: its facts, watched mark, people, stream and subtitles\n"
               "  --next-up           print the next-up row\n"
               "  --quick-connect     sign in by a code approved in another app (Jellyfin 10.9+)\n"
               "  --timeout S         how long to wait for the approval (default 300)\n"
               "  --version           print the version\n"
               "The login is read from TARVIX_MEDIASERVER_USER and TARVIX_MEDIASERVER_PASSWORD.\n",
               to);
    return status;
}

using FieldLines::print;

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
    bool nextUp = false;
    bool quickConnect = false;
    int timeoutS = 300;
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
        } else if (arg == u"--next-up"_s) {
            nextUp = true;
        } else if (arg == u"--quick-connect"_s) {
            quickConnect = true;
        } else if (arg == u"--timeout"_s) {
            bool ok = false;
            timeoutS = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || timeoutS <= 0)
                return usage(stderr, 2);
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
    if (int(bool(term)) + int(bool(itemId)) + int(nextUp) > 1 || (quickConnect && kind == NetworkFolder::emby))
        return usage(stderr, 2);
    if (term && term->trimmed().isEmpty()) {
        print({u"Input Keywords"_s}, stderr);
        return 2;
    }

    // Quick Connect needs no login; the form's checks are the same.
    auto checked = MediaServerForm::check(kind.value_or(NetworkFolder::emby), {}, u"http://"_s, address,
                                          quickConnect ? u"-"_s : qEnvironmentVariable("TARVIX_MEDIASERVER_USER"),
                                          quickConnect ? u"-"_s : qEnvironmentVariable("TARVIX_MEDIASERVER_PASSWORD"));
    if (quickConnect) {
        checked.record.userName = QString();
        checked.record.password = QString();
    }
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

    // Prints what was asked for, once signed in.
    std::function<void(const NetworkFolder &)> show = [&](const NetworkFolder &source) {
        {
            const auto api = std::make_shared<MediaServerApi>(source);
            if (nextUp) {
                api->nextUp(&context, [&](const MediaServerApi::Outcome &o, const MediaItemReader::Page &page) {
                    if (!o.ok())
                        return fail(u"Next up failed"_s, o);
                    for (const Item &item : page.items)
                        print(itemLine(u"next-up"_s, item));
                    finish();
                });
                return;
            }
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
                    print({u"played"_s, item.played ? u"true"_s : u"false"_s});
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
        }
    };
    // Signs in by Quick Connect: offered by the server's version and switched on, never tried.
    auto signInByCode = [&] {
        const QString base = *checked.record.networkAddress;
        MediaServerApi::serverFeatures(base, MediaServerDialect::Jellyfin, &context,
                                       [&](const MediaServerApi::Outcome &o, const ServerFeatures &features) {
            if (!o.ok())
                return fail(u"Server kind unknown"_s, o);
            if (!features.quickConnect) {
                print({u"Quick Connect is not offered by this server"_s}, stderr);
                return app.exit(1);
            }
            MediaServerApi::quickConnectEnabled(checked.record, &context, [&](const MediaServerApi::Outcome &eo, bool on) {
                if (!eo.ok())
                    return fail(u"Quick Connect failed"_s, eo);
                if (!on) {
                    print({u"Quick Connect is switched off on this server"_s}, stderr);
                    return app.exit(1);
                }
                auto *flow = new QuickConnectFlow(checked.record, client, QuickConnectFlow::pollMs, &context);
                QObject::connect(flow, &QuickConnectFlow::codeReady, &context, [](const QString &code) {
                    print({u"code"_s, code});
                    std::fflush(stdout);
                });
                QObject::connect(flow, &QuickConnectFlow::failed, &context, [&](const QString &reason, bool) {
                    print({u"Quick Connect failed: "_s + reason}, stderr);
                    app.exit(1);
                });
                QObject::connect(flow, &QuickConnectFlow::signedIn, &context, [&](const NetworkFolder &source) { show(source); });
                flow->start();
                QTimer::singleShot(timeoutS * 1000, &context, [&] {
                    print({u"Quick Connect was not approved in time"_s}, stderr);
                    app.exit(1);
                });
            });
        });
    };
    std::function<void()> run = [&] {
        if (quickConnect) {
            if (checked.record.protocol != NetworkFolder::jellyfin) {
                print({u"Quick Connect needs a Jellyfin server"_s}, stderr);
                return app.exit(2);
            }
            return signInByCode();
        }
        MediaServerApi::signIn(checked.record, client, &context, [&](const MediaServerApi::Outcome &signedIn, const NetworkFolder &source) {
            if (!signedIn.ok())
                return fail(u"Sign-in failed"_s, signedIn);
            show(source);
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
