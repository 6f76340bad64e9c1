/*
 * Exposes an MprisService over D-Bus through two adaptors, for the root and player interfaces.
 * Each method and property reads from or forwards to that service, and player buttons become
 * MediaKeys actions, so they take the same path as remote and keyboard keys.
 */
#include "player/MprisAdaptors.h"

#include "player/MprisService.h"

// The service becomes the adaptor's parent, so the adaptor is deleted with it and m_service stays
// valid for the adaptor's whole life.
MprisRootAdaptor::MprisRootAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

void MprisRootAdaptor::Raise()
{
    m_service->raise();
}

void MprisRootAdaptor::Quit()
{
    m_service->quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_service->playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_service->metadata();
}

qlonglong MprisPlayerAdaptor::position() const
{
    // MPRIS gives positions in microseconds, so this returns the service's microsecond value
    // unchanged.
    return m_service->positionUs();
}

bool MprisPlayerAdaptor::hasPlayer() const
{
    return m_service->hasPlayer();
}

void MprisPlayerAdaptor::Next()
{
    m_service->act(MediaKeys::Action::Next);
}

void MprisPlayerAdaptor::Previous()
{
    m_service->act(MediaKeys::Action::Previous);
}

void MprisPlayerAdaptor::Pause()
{
    m_service->act(MediaKeys::Action::Pause);
}

void MprisPlayerAdaptor::PlayPause()
{
    m_service->act(MediaKeys::Action::TogglePlayPause);
}

void MprisPlayerAdaptor::Stop()
{
    m_service->act(MediaKeys::Action::Stop);
}

void MprisPlayerAdaptor::Play()
{
    m_service->act(MediaKeys::Action::Play);
}

void MprisPlayerAdaptor::Seek(qlonglong)
{
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &, qlonglong)
{
}

void MprisPlayerAdaptor::OpenUri(const QString &)
{
}
