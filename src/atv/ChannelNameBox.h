#pragma once

#include <QWidget>

// The box that names the channel just chosen: white text on dark grey at 80 %, fully rounded.
class ChannelNameBox final : public QWidget {
    Q_OBJECT
public:
    explicit ChannelNameBox(QWidget *parent = nullptr);

    void setName(const QString &name);
    QString name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};
