#pragma once

#include "core/MediaKeys.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class PlayerPage;

// The desktop's media controls (MPRIS) on the session bus: the program as
// "org.mpris.MediaPlayer2.tarvix" (".instance<pid>" added when that name is taken), with the
// root and player interfaces at /org/mpris/MediaPlayer2. The player interface acts on the
// player screen opened last (OpenPlayers), whatever has the focus; with none open it reports
// "Stopped" and its actions do nothing. Changes of status and title are announced with
// PropertiesChanged. Without a session bus nothing is offered and nothing is reported.
// UI thread only.
class MprisService final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> raise;   // bring the window to the front
        std::function<void()> quit;    // end the program as its close button does
    };

    explicit MprisService(Hooks hooks, QObject *parent = nullptr);
    ~MprisService() override;

    static constexpr char objectPath[] = "/org/mpris/MediaPlayer2";
    static constexpr char baseName[] = "org.mpris.MediaPlayer2.tarvix";

    // The name taken on the bus; empty without a bus or when no name could be had.
    const QString &serviceName() const { return m_serviceName; }

    // What the interfaces report.
    QString playbackStatus() const;
    QString title() const;
    QVariantMap metadata() const;
    bool hasPlayer() const { return current() != nullptr; }
    qint64 positionUs() const;

    // What the interfaces do.
    void act(MediaKeys::Action action);
    void raise();
    void quit();

private:
    PlayerPage *current() const;
    void follow();
    void refresh();
    void announce(const QVariantMap &changed);

    Hooks m_hooks;
    QString m_serviceName;
    QPointer<PlayerPage> m_followed;
    QString m_status;
    QString m_title;
    bool m_hadPlayer = false;
    quint64 m_track = 0;
};
