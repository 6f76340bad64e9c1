#pragma once

#include "controls/Page.h"
#include "controls/PictureReader.h"
#include "core/FolderPlayList.h"
#include "tool/HttpCall.h"

#include <QHash>
#include <QImage>

#include <atomic>
#include <memory>

class QVariantAnimation;
class Spinner;
class TitleBar;

// The photo viewer: the photos of one folder one at a time on black below the title bar,
// each centred and shrunk to fit when larger. The four arrows (on release, one photo per
// release) and a click on the left or right third move to the previous or next photo with a
// 200 ms slide; there is no wrap-around. WebDAV photos are fetched with the folder's
// authorization and show a spinner until they arrive. Photos are decoded on a worker at the
// size they are shown, so keys are answered whatever the photos hold; one whose header tells
// more than maxPixels or maxDecodedBytes is refused unread, and a photo that cannot be shown
// says so on its page. Only the photos next to the one shown are kept in memory.
class PhotoSwiper final : public Page {
    Q_OBJECT
public:
    explicit PhotoSwiper(const FileChoice &choice, QWidget *parent = nullptr);
    ~PhotoSwiper() override;

    QWidget *initialFocus() override { return this; }

    int currentIndex() const { return m_index; }
    int count() const { return int(m_photos.size()); }
    // Being fetched or decoded.
    bool loading(int index) const;
    bool loaded(int index) const;
    QImage image(int index) const;
    // What the page of a photo that cannot be shown says (two lines), or "".
    QString message(int index) const;
    bool spinnerShown() const;
    bool sliding() const;
    TitleBar *titleBar() const { return m_titleBar; }

    static constexpr int slideMs = 200;
    static constexpr qint64 maxPixels = 100'000'000;
    static constexpr qint64 maxDecodedBytes = 256 * 1024 * 1024;

protected:
    void _initAll() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void goTo(int index);
    enum class Failure { None, Unreadable, TooLarge, NotFetched };
    // One photo near the one shown: loading, shown, or failed.
    struct Slot {
        bool loading = true;
        QImage image;
        Failure failure = Failure::None;
        quint64 serial = 0;   // tells the decode that fills it from one it superseded
        HttpCall fetch;
        // Set when the slot is dropped: a decode that has not begun does not.
        std::shared_ptr<std::atomic<bool>> superseded = std::make_shared<std::atomic<bool>>(false);
    };

    void load(int index);
    void decode(int index, const QString &path, const QByteArray &bytes);
    void decoded(int index, quint64 serial, const PictureReader::Result &result);
    void dropFar();
    static QString messageOf(Failure failure);
    QSize pageSize() const;
    void paintPages(QWidget *view);
    void renderSpinner();

    QStringList m_photos;
    QMap<QString, QString> m_headers;
    int m_index = 0;
    QHash<int, Slot> m_slots;
    quint64 m_serial = 0;
    double m_offset = 0;           // pages, during a slide: where the view is
    QVariantAnimation *m_slide;
    TitleBar *m_titleBar;
    QWidget *m_view;
    Spinner *m_spinner;
};
