#pragma once

#include "core/FolderPlayList.h"
#include "player/VideoPlayerPage.h"

#include <optional>

// The video player of local and WebDAV folders: plays the chosen video of the folder's list
// with its first external subtitle shown from the start, goes on to the next video when one
// ends and closes after the last. WebDAV media, subtitles included, go with the folder's
// Basic authorization. Remembers where each video was left and offers to go on from there.
class FileVideoPlayerPage final : public VideoPlayerPage {
    Q_OBJECT
public:
    explicit FileVideoPlayerPage(const FileChoice &choice, QWidget *parent = nullptr);
    ~FileVideoPlayerPage() override;

    // Width of the start dialog, design units.
    static constexpr qreal startDialogWidth = 150;

protected:
    void _initAll() override;
    QString overlayTitle() const override;
    void _selectMedia(int index) override;
    void _setCustomSubtitle(const QString &location, std::function<void()> done) override;
    void onCompleted() override;
    void onEnding() override;

private:
    void _firstOpen(std::optional<int> startSeconds);
    void _changeMedia();
    // Opens the current item (at startSeconds), with the spinner until it is open.
    void openCurrent(std::optional<double> startSeconds);
    void _nextMedia();
    void rememberPosition();
    static std::optional<QString> localSubtitleText(const QString &path);

    QMap<QString, QString> m_headers;
    bool m_started = false;
    bool m_finished = false;
};
