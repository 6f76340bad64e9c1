#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running Tarvix per user and graphical session (a display). The first start holds a lock
// and listens on a local socket in the user's runtime folder (readable by that user alone),
// named after the session; a later start in the same session finds the lock, asks
// the running one to come to the front, hands it what it was asked to open (one line of
// UTF-8, at most maxRequestBytes), and ends. A lock left by a process that died is taken over.
// UI thread only.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,        // this process is the one instance; activationRequested() follows later starts
        Handed,       // another instance runs and was asked to come to the front
        NoAnswer,     // another instance holds the lock but did not answer
    };

    // name: the socket's path (Unix) or pipe name (Windows); by default per user.
    explicit SingleInstance(const QString &name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // request: what the later start hands over (a file or an address); empty for none.
    Claim claim(const QString &request = {});
    QString name() const { return m_name; }

    // The socket of the user's graphical session: "tarvix-instance-<session>" in the runtime
    // folder (XDG_RUNTIME_DIR) on Unix; a pipe named after the user and session on Windows.
    static QString defaultName();
    // What tells the user's graphical sessions apart, as a plain file-name part: the display
    // the window shows on (X or Wayland), else the session bus. Call after the application
    // object is made.
    static QString sessionKey();

    // How long a later start tries to reach the running one.
    static constexpr int answerWaitMs = 3000;
    // The longest request a running instance reads; a longer one is dropped, the activation kept.
    static constexpr int maxRequestBytes = 64 * 1024;

signals:
    void activationRequested();
    // A later start asked to open this (after activationRequested).
    void openRequested(const QString &request);

private:
    void serve(class QLocalSocket *socket);

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
