#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// The box above the progress bar while the viewer seeks: the picture of the target position
// when there is one, and the target's time under it. Without a picture the box holds the
// time alone. The picture is drawn scaled into the box; image() is the one handed over.
class SeekPreview final : public QWidget {
    Q_OBJECT
public:
    explicit SeekPreview(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    void setTime(const QString &time);
    const QImage &image() const { return m_image; }
    QString time() const { return m_time; }

    void setTextPixelSize(int px);
    // The size of the box with its picture pictureWidth wide.
    QSize sizeFor(int pictureWidth) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QString m_time;
    int m_textPx = 12;
};
