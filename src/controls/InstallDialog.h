#pragma once

#include "controls/DialogBox.h"
#include "tool/HttpCall.h"

#include <optional>

class QLabel;
class QProgressBar;

// Offers to download an installation package met on a WebDAV server, shows the download's
// progress, then hands the file to the platform's package installer. Until an installation
// has succeeded, neither Escape nor a click outside closes it, only its Cancel button. An
// installer that refuses the package is answered in the dialog, which keeps Cancel. A
// failed download offers Retry and Cancel; a reply without a size shows a running bar and the
// bytes received. The file goes to the temporary folder under the plain name of the address's
// last piece, streamed to disk.
class InstallDialog final : public DialogBox {
    Q_OBJECT
public:
    // Refused: the installer turned the package down (always, on a desktop).
    enum class Stage { Intro, Downloading, WaitForInstall, Failed, Refused };

    // url: the package's address; auth: base64 of "user:password" for Basic authorization.
    InstallDialog(const QString &url, const QString &auth, QWidget *parent = nullptr);

    // Shows the dialog above the current screen, Download focused.
    static InstallDialog *open(const QString &url, const QString &auth);

    // The plain file name a package at url is saved under: the last piece of its path,
    // percent-decoded, with separators and characters no file name may hold replaced by "_";
    // "package.apk" when nothing usable is left ("", ".", "..").
    static QString fileNameFor(const QString &url);
    // Whole percent of received out of total, rounded down; nothing when total is unknown.
    static std::optional<int> percentOf(qint64 received, qint64 total);

    Stage stage() const { return m_stage; }
    QString filePath() const { return m_filePath; }
    bool installed() const { return m_installed; }
    // Downloading: the percentage ("50%") or, without a total, the bytes received.
    QString progressText() const;
    QProgressBar *progressBar() const { return m_bar; }
    QString failure() const { return m_failure; }

private:
    void _downloadApk();
    void _installApk();
    void onProgress(qint64 received, qint64 total);
    void render();
    void close();

    QString m_url;
    QString m_auth;
    Stage m_stage = Stage::Intro;
    QString m_filePath;
    QString m_failure;
    bool m_installed = false;
    HttpCall m_call;
    QLabel *m_percent = nullptr;
    QProgressBar *m_bar = nullptr;
};
