/*
 * Two D-Bus adaptors that export one MprisService object under the MPRIS root and player
 * interfaces. Qt's adaptor mechanism turns each Q_PROPERTY into a bus property and each public
 * slot into a bus method of the same name. Fixed answers are given inline here, and each adaptor
 * keeps the service it was made with. MprisService makes both adaptors with itself before it
 * registers its object.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

class MprisService;

// org.mpris.MediaPlayer2: who the program is, Raise and Quit.
class MprisRootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool Fullscreen READ fullscreen)
    Q_PROPERTY(bool CanSetFullscreen READ canSetFullscreen)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisService *service);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    // Full screen is always reported off and can't be set from the bus, whatever the player window
    // shows.
    bool fullscreen() const { return false; }
    bool canSetFullscreen() const { return false; }
    // No TrackList interface is offered, so the track ids in Metadata stand on their own.
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Tarvix"); }
    // Both lists are empty: no URI scheme or MIME type is advertised for opening.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    // Slot names are the bus method names, so they keep the interface's capitalised spelling.
    void Raise();
    void Quit();

private:
    MprisService *m_service;
};

// org.mpris.MediaPlayer2.Player: the open player's status and title, and its controls.
// Seeking and opening addresses are not offered (CanSeek false; OpenUri does nothing).
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ hasPlayer)
    Q_PROPERTY(bool CanGoPrevious READ hasPlayer)
    Q_PROPERTY(bool CanPlay READ hasPlayer)
    Q_PROPERTY(bool CanPause READ hasPlayer)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(MprisService *service);

    QString playbackStatus() const;
    // The rate is fixed at 1.0. MinimumRate and MaximumRate read this same getter, so the allowed
    // range is exactly 1.0, and writes to Rate are dropped.
    double rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap metadata() const;
    // The volume always reads 1.0, and a write from the bus is ignored.
    double volume() const { return 1.0; }
    void setVolume(double) {}
    qlonglong position() const;
    // CanGoNext, CanGoPrevious, CanPlay and CanPause all read this one getter, so they turn on and
    // off together as a player opens or goes.
    bool hasPlayer() const;
    bool canSeek() const { return false; }
    // This is true even with no player open; the controls are then offered but act on nothing.
    bool canControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &track, qlonglong position);
    void OpenUri(const QString &uri);

signals:
    void Seeked(qlonglong position);

private:
    MprisService *m_service;
};
