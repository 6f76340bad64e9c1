/*
 * Backs the MPRIS adaptors. It takes a session bus name, exports both adaptors on one object, and
 * follows whichever player OpenPlayers names current. Reads ask that player live. follow() moves
 * signal connections to a new current player, and refresh() compares status and title with the
 * last values announced, so PropertiesChanged carries only what differs. The cached m_status,
 * m_title and m_hadPlayer are seeded before the first follow(), so that first refresh finds
 * nothing changed and sends nothing.
 */
#include "player/MprisService.h"

#include "player/MediaEngine.h"
#include "player/MprisAdaptors.h"
#include "player/OpenPlayers.h"
#include "player/PlayerPage.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace {
constexpr char propertiesInterface[] = "org.freedesktop.DBus.Properties";
constexpr char playerInterface[] = "org.mpris.MediaPlayer2.Player";
} // namespace

MprisService::MprisService(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus nothing is registered and m_serviceName stays empty, which also makes the
    // destructor do nothing.
    if (!bus.isConnected())
        return;
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    // If the object can't be registered, no name is taken, and serviceName() stays empty.
    if (!bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors))
        return;
    QString name = QString::fromLatin1(baseName);
    // When the base name is taken, a name for this process is tried; for example, pid 4321 gives
    // baseName followed by ".instance4321".
    if (!bus.registerService(name)) {
        name += QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
        if (!bus.registerService(name)) {
            // Neither name could be had, so the object is withdrawn again and the bus keeps
            // nothing of this process.
            bus.unregisterObject(QString::fromLatin1(objectPath));
            return;
        }
    }
    // This is set only once a name is held; every failed path above leaves it empty.
    m_serviceName = name;
    m_status = playbackStatus();
    m_title = title();
    m_hadPlayer = hasPlayer();
    // Queued: a player announces itself while it is still being made.
    connect(&OpenPlayers::instance(), &OpenPlayers::currentChanged, this, &MprisService::follow, Qt::QueuedConnection);
    // This attaches to a player that is already current; the queued connection covers only later
    // changes.
    follow();
}

MprisService::~MprisService()
{
    if (m_serviceName.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The name is released before the object goes.
    bus.unregisterService(m_serviceName);
    bus.unregisterObject(QString::fromLatin1(objectPath));
}

PlayerPage *MprisService::current() const
{
    return OpenPlayers::instance().current();
}

QString MprisService::playbackStatus() const
{
    const PlayerPage *player = current();
    if (!player)
        return QStringLiteral("Stopped");
    // An item still loading counts as playing, as the players' own play/pause button has it.
    return player->engine()->isPaused() ? QStringLiteral("Paused") : QStringLiteral("Playing");
}

QString MprisService::title() const
{
    const PlayerPage *player = current();
    return player ? player->mediaTitle() : QString();
}

QVariantMap MprisService::metadata() const
{
    QVariantMap map;
    // With no player, the track id is the NoTrack path and no other key is sent.
    if (!current()) {
        map.insert(QStringLiteral("mpris:trackid"),
                   QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
        return map;
    }
    // The path ends in m_track, which refresh() raises on every new title or player, so each item
    // gets its own id.
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/tarvix/track/") + QString::number(m_track))));
    map.insert(QStringLiteral("xesam:title"), title());
    // The engine's duration is in milliseconds and the MPRIS length is in microseconds; for
    // example, 90000 ms gives 90000000. The key is left out while the duration is unknown.
    if (const auto duration = current()->engine()->duration())
        map.insert(QStringLiteral("mpris:length"), qlonglong(duration->count()) * 1000);
    return map;
}

qint64 MprisService::positionUs() const
{
    const PlayerPage *player = current();
    // No player or an unknown position gives 0; otherwise milliseconds are converted to
    // microseconds.
    const auto position = player ? player->engine()->position() : std::nullopt;
    return position ? position->count() * 1000 : 0;
}

void MprisService::act(MediaKeys::Action action)
{
    if (PlayerPage *player = current())
        player->mediaAction(action);
}

void MprisService::raise()
{
    // An unset hook makes the bus call do nothing.
    if (m_hooks.raise)
        m_hooks.raise();
}

void MprisService::quit()
{
    if (m_hooks.quit)
        m_hooks.quit();
}

void MprisService::follow()
{
    PlayerPage *player = current();
    // Connections are moved only when the current player changed; refresh() runs either way.
    if (player != m_followed) {
        // m_followed is a QPointer, so a page already destroyed reads as null here.
        if (m_followed)
            disconnect(m_followed, nullptr, this, nullptr);
        m_followed = player;
        if (player) {
            // Each of these may change the status, title or duration. refresh() works out which,
            // so extra calls put nothing on the bus.
            connect(player, &PlayerPage::mediaChanged, this, &MprisService::refresh);
            MediaEngine *engine = player->engine();
            connect(engine, &MediaEngine::playingChanged, this, &MprisService::refresh);
            connect(engine, &MediaEngine::opened, this, &MprisService::refresh);
            connect(engine, &MediaEngine::openFailed, this, &MprisService::refresh);
            connect(engine, &MediaEngine::durationChanged, this, &MprisService::refresh);
        }
    }
    refresh();
}

void MprisService::refresh()
{
    QVariantMap changed;
    const QString status = playbackStatus();
    if (status != m_status) {
        m_status = status;
        changed.insert(QStringLiteral("PlaybackStatus"), status);
    }
    const QString now = title();
    const bool player = hasPlayer();
    // Gaining or losing a player counts as a new track even when both titles are empty.
    if (now != m_title || player != m_hadPlayer) {
        // Another item or channel is another track.
        ++m_track;
        m_title = now;
        m_hadPlayer = player;
        changed.insert(QStringLiteral("Metadata"), metadata());
    }
    if (!changed.isEmpty())
        announce(changed);
}

void MprisService::announce(const QVariantMap &changed)
{
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                                     QString::fromLatin1(propertiesInterface),
                                                     QStringLiteral("PropertiesChanged"));
    // The arguments are the interface name, the changed properties, and an empty list of
    // invalidated names, since every changed value is sent in full.
    signal << QString::fromLatin1(playerInterface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}
