#pragma once

#include "controls/Page.h"
#include "core/FolderPlayList.h"

#include <QHash>
#include <QImage>
#include <QSet>

class QVariantAnimation;
class Spinner;
class TitleBar;

// The photo viewer: the photos of one folder one at a time on black below the title bar,
// each centred and shrunk to fit when larger. The four arrows (on release, one photo per
// release) and a click on the left or right third move to the previous or next photo with a
// 200 ms slide; there is no wrap-around. WebDAV photos are fetched with the folder's
// authorization and show a spinner until they arrive; a photo that cannot be read stays black.
// Only the photos next to the one shown are kept in memory.
class PhotoSwiper final : public Page {
    Q_OBJECT
public:
    explicit PhotoSwiper(const FileChoice &choice, QWidget *parent = nullptr);
    ~PhotoSwiper() override;

    QWidget *initialFocus() override { return this; }

    int currentIndex() const { return m_index; }
    int count() const { return int(m_photos.size()); }
    bool loading(int index) const { return m_loading.contains(index); }
    bool loaded(int index) const { return m_images.contains(index) && !m_images.value(index).isNull(); }
    QImage image(int index) const { return m_images.value(index); }
    bool spinnerShown() const;
    bool sliding() const;
    TitleBar *titleBar() const { return m_titleBar; }

    static constexpr int slideMs = 200;

protected:
    void _initAll() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void goTo(int index);
    void load(int index);
    void dropFar();
    QSize pageSize() const;
    void paintPages(QWidget *view);
    void renderSpinner();

    QStringList m_photos;
    QMap<QString, QString> m_headers;
    int m_index = 0;
    QHash<int, QImage> m_images;   // a null image: could not be read
    QSet<int> m_loading;
    double m_offset = 0;           // pages, during a slide: where the view is
    QVariantAnimation *m_slide;
    TitleBar *m_titleBar;
    QWidget *m_view;
    Spinner *m_spinner;
};
