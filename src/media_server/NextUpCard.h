#pragma once

#include "tool/HttpRequest.h"

#include <QFrame>

class DetailPicture;
class QLabel;

// The card a player shows over the last seconds of an episode when the server has a next one:
// its picture, "Next episode in N s" and its name. It takes no focus: the player keeps the
// keys (Select plays the episode now, Back hides the card).
class NextUpCard final : public QFrame {
    Q_OBJECT
public:
    explicit NextUpCard(QWidget *parent = nullptr);

    // The episode to announce: its name and picture (an empty url: the placeholder).
    void setEpisode(const QString &name, const QUrl &picture, const QList<HttpRequest::Header> &headers);
    void setSeconds(int seconds);
    // Framed in the focus colour while Select acts on it (the controls hidden).
    void setActive(bool active);
    int seconds() const { return m_seconds; }
    QString countdownText() const;
    QString nameText() const;
    // Sizes in design units, again on every change of units.
    void applyUnits();

private:
    DetailPicture *m_picture;
    QLabel *m_countdown;
    QLabel *m_name;
    int m_seconds = 0;
};
