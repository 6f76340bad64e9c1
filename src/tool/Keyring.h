#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The desktop's keyring (the Secret Service on the session bus), through QtKeychain: text
// secrets by key under the service "Tarvix". Every call answers later, on the UI thread, and
// only while its context object lives; jobs run one after another in the order asked.
// UI thread only.
class Keyring final : public QObject {
    Q_OBJECT
public:
    enum class State { Unknown, Answers, Absent };

    static Keyring &instance();

    // How long the first question may take before the keyring counts as absent for this run.
    static constexpr int probeTimeoutMs = 5000;

    State state() const { return m_state; }
    // Answers whether a keyring answers this run: at once when known, else once it is. The
    // first call asks the session bus whether a Secret Service runs (none is started for
    // this) and then the keyring itself.
    void whenKnown(QObject *context, std::function<void(bool answers)> done);

    // The secret under key; nullopt when there is none or the keyring failed.
    void read(const QString &key, QObject *context, std::function<void(std::optional<QString>)> done);
    // Stores (or replaces) the secret under key; done(false) when the keyring failed.
    void write(const QString &key, const QString &secret, QObject *context, std::function<void(bool)> done);
    // Removes the secret under key; one that is not there counts as removed.
    void remove(const QString &key, QObject *context, std::function<void(bool)> done);

signals:
    void known(bool answers);

private:
    Keyring() = default;
    void probe();
    void settle(State state);

    State m_state = State::Unknown;
    bool m_probing = false;
};
