#pragma once

#include "controls/PictureCard.h"

// An album of the music preview: the cover across the top of a rounded card, the album's name
// under it and, smaller, the artist. The cover the program ships under the same name shows
// while the sample host's cover loads or when it cannot be had.
class MusicCard final : public PictureCard {
    Q_OBJECT
public:
    MusicCard(const QString &coverUrl, const QString &name, const QString &artist, QWidget *parent = nullptr);

    QString name() const { return text(); }
    const QString &artist() const { return m_artist; }

protected:
    QSize pictureSize() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_artist;
};
