#include "files/FileVideoPlayerPage.h"

#include "controls/DialogBox.h"
#include "controls/Navigator.h"
#include "controls/Theme.h"
#include "core/ResumePositions.h"
#include "tool/Formatting.h"
#include "tool/Global.h"
#include "tool/SubtitleText.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

FileVideoPlayerPage::FileVideoPlayerPage(const FileChoice &choice, QWidget *parent)
    : VideoPlayerPage(MediaEngine::Tuning::Files, parent)
    , m_headers(choice.headers)
{
    setObjectName(QStringLiteral("FileVideoPlayerPage"));
    setItems(choice.items, choice.index);
    render();
}

FileVideoPlayerPage::~FileVideoPlayerPage()
{
    // Every way out passes here: Back, the title bar, Stop, the end of the list.
    finishPlayback();
}

void FileVideoPlayerPage::onEnding()
{
    if (m_started && !m_finished)
        rememberPosition();
}

QString FileVideoPlayerPage::overlayTitle() const
{
    return currentItem().name.value_or(QString());
}

void FileVideoPlayerPage::_initAll()
{
    focusVideo();
    if (items().isEmpty())
        return;
    const auto &store = Global::instance().pref;
    const std::optional<int> resume =
        store ? ResumePositions(*store).positionOf(currentItem().url.value_or(QString())) : std::nullopt;
    if (!resume) {
        _firstOpen(std::nullopt);
        return;
    }
    const int at = *resume;
    auto *box = DialogBox::show(startDialogWidth, QString(),
                                {{tr("Play from the beginning"), Theme::grey, [this] { _firstOpen(std::nullopt); }},
                                 {tr("Play from %1").arg(durationFomat(std::chrono::seconds(at))), Theme::grey,
                                  [this, at] { _firstOpen(at); }}},
                                1);
    // Dismissing the dialog plays nothing: back to the folder.
    if (auto *overlay = qobject_cast<Overlay *>(box->parentWidget())) {
        connect(overlay, &Overlay::closed, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (!m_started)
                    leave();
            });
        });
    }
}

void FileVideoPlayerPage::_firstOpen(std::optional<int> startSeconds)
{
    m_started = true;
    connectEngine();
    connect(engine(), &MediaEngine::playingChanged, this, [this](bool playing) {
        if (playing)
            setSpinnerShown(false);
    });
    connect(engine(), &MediaEngine::errorOccurred, this, [this](const QString &) {
        setSpinnerShown(false);
    });
    std::optional<double> start;
    if (startSeconds)
        start = double(*startSeconds);
    openCurrent(start);
}

void FileVideoPlayerPage::_changeMedia()
{
    openCurrent(std::nullopt);
}

void FileVideoPlayerPage::openCurrent(std::optional<double> startSeconds)
{
    setMessage(QString());
    setSpinnerShown(true);
    // The subtitle is added once the file is loaded: the engine attaches subtitles to the file
    // playing.
    engine()->open(currentItem().url.value_or(QString()), engineHeaders(m_headers), startSeconds, this,
                   [this](MediaEngine::OpenOutcome outcome, const QString &) {
                       if (outcome == MediaEngine::OpenOutcome::Superseded)
                           return;
                       setSpinnerShown(false);
                       if (outcome == MediaEngine::OpenOutcome::Failed)
                           setMessage(tr("This file cannot be played"));
                       render();
                       focusVideo();
                       loadFirstSubtitle([this] { readTracksLater(); });
                   });
    render();
    focusVideo();
}

void FileVideoPlayerPage::_selectMedia(int index)
{
    rememberPosition();
    setCurrentIndex(index);
    _changeMedia();
}

void FileVideoPlayerPage::_nextMedia()
{
    setCurrentIndex(currentIndex() + 1);
    _changeMedia();
}

void FileVideoPlayerPage::onCompleted()
{
    // Watched to the end: nothing to resume.
    if (const auto &store = Global::instance().pref)
        ResumePositions(*store).forget(currentItem().url.value_or(QString()));
    if (items().size() > 1 && currentIndex() < items().size() - 1) {
        _nextMedia();
        return;
    }
    m_finished = true;
    leave();
}

// A text subtitle in a legacy encoding, decoded as a downloaded one is: the engine would read
// bytes it cannot place as Latin-1. UTF-8 files, and formats that are not plain text (a
// VobSub .sub), go to the engine as they are (nothing).
std::optional<QString> FileVideoPlayerPage::localSubtitleText(const QString &path)
{
    static const QStringList textSuffixes{QStringLiteral("srt"), QStringLiteral("ass"), QStringLiteral("ssa"),
                                          QStringLiteral("vtt")};
    if (!textSuffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(SubtitleText::maxBytes);
    if (SubtitleText::detectEncoding(bytes) == QLatin1String("utf-8"))
        return std::nullopt;
    return SubtitleText::decode(bytes);
}

void FileVideoPlayerPage::_setCustomSubtitle(const QString &location, std::function<void()> done)
{
    const QString title = subtitleTitle(location);
    if (!location.contains(QLatin1String("http://")) && !location.contains(QLatin1String("https://"))) {
        const QUrl url(location);
        const QFileInfo file(url.isLocalFile() ? url.toLocalFile() : location);
        if (file.size() > SubtitleText::maxBytes) {
            clearSubtitleSelection();
        } else if (const auto text = localSubtitleText(file.filePath())) {
            engine()->addSubtitleText(*text, title);
        } else {
            engine()->addSubtitle(location, title);
        }
        done();
        return;
    }
    QList<std::pair<QByteArray, QByteArray>> headers;
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        headers.append({it.key().toUtf8(), it.value().toUtf8()});
    const int index = currentIndex();
    fetchSubtitleText(location, headers, [this, title, index, done = std::move(done)](const QString &text) {
        // A subtitle that arrives after the user moved on belongs to the previous video.
        if (!text.isEmpty() && index == currentIndex())
            engine()->addSubtitleText(text, title);
        done();
    });
}

void FileVideoPlayerPage::rememberPosition()
{
    const auto &store = Global::instance().pref;
    if (!store || items().isEmpty() || !engine()->isOpened())
        return;
    int position = int(engine()->position().value_or(std::chrono::milliseconds(0)).count() / 1000);
    if (timeline().seeking())
        position = timeline().positionSeconds();
    const int duration = int(engine()->duration().value_or(std::chrono::milliseconds(0)).count() / 1000);
    ResumePositions(*store).remember(currentItem().url.value_or(QString()), position, duration);
}
