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

protected:
    void _initAll() override;
    QString overlayTitle() const override;
    QString unplayableText() const override;
    void resolve(Resolved done) override;
    void onLeavingItem(bool finished) override;
    void onCompleted() override;
    void onEnding() override;

private:
    void _firstOpen(std::optional<qint64> startMs);
    void rememberPosition();

    QMap<QString, QString> m_headers;
    bool m_started = false;
    bool m_finished = false;
};
