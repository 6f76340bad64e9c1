#pragma once

#include <QWidget>

// The time line of a programme played from the archive: its title, its start and end, where
// playback stands between them, and a "Live" button that goes back to the live stream.
class ArchiveBar final : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveBar(QWidget *parent = nullptr);

    // start, stop: the programme (seconds since the epoch); position: seconds into it.
    void setProgramme(const QString &title, qint64 start, qint64 stop);
    void setPosition(qint64 seconds);
    qint64 position() const { return m_position; }
    QString title() const { return m_title; }
    // "HH:mm:ss / HH:mm:ss" of the programme's own time line.
    QString timeText() const;

signals:
    void liveRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect liveRect() const;

    QString m_title;
    qint64 m_start = 0;
    qint64 m_stop = 0;
    qint64 m_position = 0;
};
