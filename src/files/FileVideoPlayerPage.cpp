/*
 * Plays the videos of a folder's list and keeps a resume position per file URL in the preferences
 * store. _initAll opens at once, or first shows a start dialog offering the stored position;
 * _firstOpen marks the start and opens the current item. A position is saved when an item is left
 * unfinished, and when the page ends after a start. Reaching the end of an item forgets its entry
 * instead. resolve hands the folder's headers both to the engine and, as UTF-8 byte pairs, for the
 * subtitles.
 */
#include "files/FileVideoPlayerPage.h"

#include "controls/DialogBox.h"
#include "controls/Overlay.h"
#include "controls/StartDialog.h"
#include "core/ResumePositions.h"
#include "tool/Global.h"

#include <QTimer>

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
    // Nothing is saved before any start, when nothing was opened, or after the last item played to
    // its end, whose entry onCompleted has just forgotten.
    if (m_started && !m_finished)
        rememberPosition();
}

QString FileVideoPlayerPage::overlayTitle() const
{
    return currentItem().name.value_or(QString());
}

QString FileVideoPlayerPage::unplayableText() const
{
    return tr("This file cannot be played");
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
    // The stored position is in seconds and the dialog works in milliseconds: 95 s is offered as
    // 95000 ms.
    auto *box = StartDialog::show(qint64(*resume) * 1000, [this](std::optional<qint64> startMs) { _firstOpen(startMs); },
                                  tr("Play from %1"));
    // Dismissing the dialog plays nothing: back to the folder.
    if (auto *overlay = qobject_cast<Overlay *>(box->parentWidget())) {
        connect(overlay, &Overlay::closed, this, [this] {
            // The check waits one event-loop turn, so m_started shows whether the dialog's
            // callback opened the video; if it did not, the page leaves.
            QTimer::singleShot(0, this, [this] {
                if (!m_started)
                    leave();
            });
        });
    }
}

void FileVideoPlayerPage::_firstOpen(std::optional<qint64> startMs)
{
    m_started = true;
    // Back to seconds for the engine: 95000 ms opens at 95.0.
    openCurrent(startMs ? std::optional<double>(double(*startMs) / 1000.0) : std::nullopt);
}

void FileVideoPlayerPage::resolve(Resolved done)
{
    // A file is its own address; WebDAV media and subtitles go with the folder's credential.
    QList<std::pair<QByteArray, QByteArray>> subtitleHeaders;
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        subtitleHeaders.append({it.key().toUtf8(), it.value().toUtf8()});
    done(Playable{currentItem(), engineHeaders(m_headers), subtitleHeaders}, QString());
}

void FileVideoPlayerPage::onLeavingItem(bool finished)
{
    if (!finished)
        rememberPosition();
}

void FileVideoPlayerPage::onCompleted()
{
    // Watched to the end: nothing to resume.
    if (const auto &store = Global::instance().pref)
        ResumePositions(*store).forget(currentItem().url.value_or(QString()));
    // With three items, completing index 2 gives 3 >= 3, so the whole list counts as finished.
    m_finished = currentIndex() + 1 >= items().size();
    VideoPlayerPage::onCompleted();
}

void FileVideoPlayerPage::rememberPosition()
{
    const auto &store = Global::instance().pref;
    if (!store || items().isEmpty() || !engine()->isOpened())
        return;
    // Positions are whole seconds, and a missing engine position counts as 0. While a seek group
    // is pending, its target replaces the engine's position, so the place the user moved to is
    // what gets saved.
    int position = int(engine()->position().value_or(std::chrono::milliseconds(0)).count() / 1000);
    if (timeline().seeking())
        position = timeline().positionSeconds();
    const int duration = int(engine()->duration().value_or(std::chrono::milliseconds(0)).count() / 1000);
    ResumePositions(*store).remember(currentItem().url.value_or(QString()), position, duration);
}
