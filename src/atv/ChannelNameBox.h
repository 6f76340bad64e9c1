#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

// The box that names the channel just chosen: white text on dark grey at 80 %, fully rounded;
// with the guide's programme on now and the next one in two smaller lines under the name.
class ChannelNameBox final : public QWidget {
    Q_OBJECT
public:
    explicit ChannelNameBox(QWidget *parent = nullptr);

    void setName(const QString &name);
    QString name() const { return m_name; }
    void setGuide(const QString &now, const QString &next);
    QString now() const { return m_now; }
    QString next() const { return m_next; }
    bool hasGuide() const { return !m_now.isEmpty() || !m_next.isEmpty(); }
    // The channel's logo before the name, or its initials while there is none.
    void setLogo(const QUrl &logo);
    void clearLogo();
    bool hasLogoSlot() const { return m_logoSlot; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QString m_now;
    QString m_next;
    bool m_logoSlot = false;
    QUrl m_logoUrl;
    QImage m_logo;
};
