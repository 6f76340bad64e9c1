#pragma once

#include "models/Music.h"

#include <QWidget>

class FocusList;

// A tab of the music home: the 24 sample albums in a grid of six columns, each cell 0.8 as
// wide as high; choosing an album opens its page.
class MusicGrideView final : public QWidget {
    Q_OBJECT
public:
    explicit MusicGrideView(QWidget *parent = nullptr);

    static constexpr int gridColumns = 6;
    const QList<Music> &albums() const { return m_albums; }
    FocusList *list() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _choose(int index);

    QList<Music> m_albums;
    FocusList *m_list;
};
