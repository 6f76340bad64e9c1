/*
 * Runs the package download and install as a small stage machine shown in one dialog. From Intro,
 * _downloadApk streams the file into the temporary folder with Basic authorization and moves to
 * WaitForInstall or Failed. From WaitForInstall, _installApk hands the file to PackageInstaller
 * and then either closes with a toast or shows Refused. render rebuilds the content for the
 * current stage on every change, and m_percent and m_bar point at widgets only while the
 * Downloading body exists. close cancels m_call and closes the enclosing Overlay.
 */
#include "controls/InstallDialog.h"

#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/Theme.h"
#include "controls/Toast.h"
#include "platform/PackageInstaller.h"
#include "tool/Formatting.h"
#include "tool/HttpClient.h"
#include "tool/Units.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One look shared by every stage.
const DialogBox::Look installLook{.messageColor = Theme::focusBlue, .messageSp = 12, .buttonSp = 12, .gapH = 10,
                                  .buttonWidthW = 130};

// What a failed download tells the user.
QString reasonOf(const HttpResult &result)
{
    switch (result.kind) {
    case HttpResult::Kind::Status:
        // 401 and 403 are reported as refused credentials; any other status shows its number.
        if (result.status == 401 || result.status == 403)
            return InstallDialog::tr("The server refused the user name or password.");
        return InstallDialog::tr("The server answered with HTTP status %1.").arg(result.status);
    case HttpResult::Kind::TimedOut:
        return InstallDialog::tr("The server stopped sending.");
    case HttpResult::Kind::WriteFailed:
        return InstallDialog::tr("The file could not be saved.");
    default:
        // Every other result kind is reported as an unreachable server.
        return InstallDialog::tr("The server could not be reached.");
    }
}

} // namespace

InstallDialog::InstallDialog(const QString &url, const QString &auth, QWidget *parent)
    : DialogBox(150, installLook, QString(), {}, parent)
    , m_url(url)
    , m_auth(auth)
{
    setObjectName(QStringLiteral("installDialog"));
    // Holds the focus while no button shows, so keys stay in the dialog.
    setFocusPolicy(Qt::StrongFocus);
    // The first render shows Intro. Its button is not focused yet because there is no parent
    // widget.
    render();
}

InstallDialog *InstallDialog::open(const QString &url, const QString &auth)
{
    auto *dialog = new InstallDialog(url, auth);
    // Not dismissible, so only Cancel (or a successful install) closes it.
    Navigator::instance().showOverlay(dialog, {.dismissible = false, .centred = true, .barrier = QColor(0, 0, 0, 138)});
    // Focus is given here, after showOverlay has parented the dialog, because render only focuses
    // a button once there is a parent widget.
    if (!dialog->buttons().isEmpty())
        dialog->buttons().constFirst()->setFocus(Qt::OtherFocusReason);
    return dialog;
}

QString InstallDialog::fileNameFor(const QString &url)
{
    // The last path segment is taken while still encoded, so a %2F inside a name stays part of it
    // until after decoding: "/files/My%20App.apk" gives "My%20App.apk" and then "My App.apk".
    const QString encoded = QUrl(url).path(QUrl::FullyEncoded).section(QLatin1Char('/'), -1);
    QString name = QUrl::fromPercentEncoding(encoded.toUtf8());
    for (QChar &c : name) {
        // Control characters, DEL and these separator and reserved characters become "_":
        // "a:b.apk" gives "a_b.apk".
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // Cut to 200 UTF-16 units.
    name = name.left(200);
    // "." and ".." would name a folder, not a file.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QStringLiteral("package.apk");
    return name;
}

std::optional<int> InstallDialog::percentOf(qint64 received, qint64 total)
{
    if (total <= 0)
        return std::nullopt;
    // Multiplied in qint64 and clamped: 512 of 2048 gives 25, a received count above total gives
    // 100, and a negative one gives 0.
    return int(qBound(qint64(0), received * 100 / total, qint64(100)));
}

QString InstallDialog::progressText() const
{
    return m_percent ? m_percent->text() : QString();
}

void InstallDialog::_downloadApk()
{
    // Rendered first, so the bar and label exist before the first progress report.
    m_stage = Stage::Downloading;
    render();
    // Recomputed on every attempt; the same url always gives the same path.
    m_filePath = QDir::tempPath() + QLatin1Char('/') + fileNameFor(m_url);
    HttpRequest request = HttpRequest::get(QUrl(m_url));
    // m_auth is already base64, so it goes into the header as it is.
    request.withHeader("Authorization", "Basic " + m_auth.toLatin1());
    // Kept so close can cancel it; the dialog is the callbacks' context.
    m_call = HttpClient::download(
        request, m_filePath, this, [this](qint64 received, qint64 total) { onProgress(received, total); },
        [this](const HttpResult &result) {
            if (result.ok()) {
                m_stage = Stage::WaitForInstall;
            } else {
                m_stage = Stage::Failed;
                m_failure = reasonOf(result);
            }
            render();
        });
}

void InstallDialog::onProgress(qint64 received, qint64 total)
{
    // Ignores progress arriving when the Downloading widgets do not exist.
    if (!m_percent || !m_bar)
        return;
    const std::optional<int> percent = percentOf(received, total);
    if (!percent) {
        // A range of 0 to 0 makes QProgressBar show a busy bar.
        m_bar->setRange(0, 0);
        m_percent->setText(formatFileSize(received));
        return;
    }
    // Called for every piece the network hands over: only a new percentage is shown.
    if (m_bar->maximum() == 100 && m_bar->value() == *percent)
        return;
    m_bar->setRange(0, 100);
    m_bar->setValue(*percent);
    m_percent->setText(QString::number(*percent) + QLatin1Char('%'));
}

void InstallDialog::_installApk()
{
    // Nothing downloaded yet, nothing to install.
    if (m_filePath.isEmpty())
        return;
    const PackageInstaller::Result result = PackageInstaller::install(m_filePath);
    // A refusal (always, on a desktop) is said in the dialog, which stays until Cancel.
    if (!result.success) {
        m_stage = Stage::Refused;
        render();
        return;
    }
    Toast::show(tr("Install Success"));
    // Set before close, so installed() reads true afterwards.
    m_installed = true;
    close();
}

void InstallDialog::close()
{
    // Called whatever the stage.
    m_call.cancel();
    // The dialog sits in the Overlay that Navigator made; closing that Overlay removes the dialog.
    if (auto *overlay = qobject_cast<Overlay *>(parentWidget()))
        overlay->close();
}

void InstallDialog::render()
{
    // The same Cancel button is offered in every stage that has buttons.
    const Button cancel{tr("Cancel"), Theme::grey, [this] { close(); }, false};
    // Cleared first, so both point at widgets only while the Downloading body is being built.
    m_percent = nullptr;
    m_bar = nullptr;
    switch (m_stage) {
    case Stage::Intro:
        setContent(tr("Apk detected, Do you want to download And install?"), nullptr,
                   {{tr("Download"), Theme::grey, [this] { _downloadApk(); }, false}, cancel});
        break;
    case Stage::Downloading: {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        m_percent = new QLabel(QStringLiteral("0%"), body);
        m_percent->setObjectName(QStringLiteral("installPercent"));
        m_bar = new QProgressBar(body);
        m_bar->setObjectName(QStringLiteral("installProgress"));
        m_bar->setRange(0, 100);
        m_bar->setValue(0);
        m_bar->setTextVisible(false);
        auto *note = new QLabel(tr("Downloading..."), body);
        for (QLabel *label : {m_percent, note}) {
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.87); background: transparent;"));
        }
        column->addWidget(m_percent);
        column->addWidget(m_bar);
        column->addWidget(note);
        // Spacing, fonts and bar height depend on units(), so they are set through units().apply
        // for the body; the bar is never under 4 pixels.
        units().apply(body, [column, percent = m_percent, note, bar = m_bar] {
            const auto &u = units();
            column->setSpacing(u.h(5));
            percent->setFont(Theme::textFont(u.sp(12)));
            note->setFont(Theme::textFont(u.sp(10)));
            bar->setFixedHeight(qMax(4, u.h(4)));
        });
        // No buttons while downloading: the dialog takes the focus itself (it has StrongFocus) so
        // keys stay inside it.
        setContent(QString(), body, {});
        setFocus(Qt::OtherFocusReason);
        break;
    }
    case Stage::WaitForInstall:
        setContent(tr("Download Complete, Install Now？"), nullptr,
                   {{tr("Install"), Theme::grey, [this] { _installApk(); }, false}, cancel});
        break;
    case Stage::Refused:
        setContent(tr("This package cannot be installed on this computer"), nullptr, {cancel});
        break;
    case Stage::Failed:
        setContent(tr("Download failed") + QLatin1Char('\n') + m_failure, nullptr,
                   {{tr("Retry"), Theme::grey, [this] { _downloadApk(); }, false}, cancel});
        break;
    }
    // Before open has parented the dialog there is nothing to focus; open does it afterwards.
    if (!buttons().isEmpty() && parentWidget())
        buttons().constFirst()->setFocus(Qt::OtherFocusReason);
}
