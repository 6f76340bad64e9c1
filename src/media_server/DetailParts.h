#pragma once

#include "controls/FocusButton.h"
#include "models/People.h"
#include "tool/HttpRequest.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>

class FlowLayout;
class QLabel;

// Pieces the movie and series detail pages share.

// A network picture of a fixed size in design units (w), covering its rectangle; the
// placeholder asset while there is none and when it fails to load.
class DetailPicture final : public QWidget {
    Q_OBJECT
public:
    DetailPicture(qreal widthW, qreal heightW, QString placeholder, QWidget *parent = nullptr);

    // Fetches url through the image cache (an empty url: the placeholder).
    void load(const QUrl &url, const QList<HttpRequest::Header> &headers);
    bool showsPlaceholder() const { return m_image.isNull(); }
    const QUrl &url() const { return m_url; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_widthW;
    qreal m_heightW;
    QString m_placeholder;
    QUrl m_url;
    QImage m_image;
    QObject *m_loading = nullptr;
};

// Text wrapped at the widget's width to at most maxLines lines, the last one ending in an
// ellipsis when the text is longer.
class ClampedText final : public QWidget {
    Q_OBJECT
public:
    ClampedText(int maxLines, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setTextFont(const QFont &font);
    // The lines shown at a width, the last one elided when the text goes on.
    QStringList lines(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maxLines;
    QString m_text;
    QFont m_font;
};

// One person of the cast: the picture (60 x 80 units, "assets/place_avatar.jpg" when it
// fails) and the name under it, one line, centred, clipped to the tile.
class PersonCard final : public FocusButton {
    Q_OBJECT
public:
    PersonCard(const People &person, const QUrl &picture, QWidget *parent = nullptr);

    const People &person() const { return m_person; }
    DetailPicture *picture() const { return m_picture; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    People m_person;
    DetailPicture *m_picture;
};

// The heading "Actors" and the person tiles, wrapping onto further rows.
class CastView final : public QWidget {
    Q_OBJECT
public:
    explicit CastView(QWidget *parent = nullptr);

    // Shows the people; pictureOf gives each one's picture address.
    void setPeople(const QList<People> &people, const std::function<QUrl(const People &)> &pictureOf);
    QList<PersonCard *> cards() const { return m_cards; }
    QLabel *heading() const { return m_heading; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_heading;
    QWidget *m_tiles;
    FlowLayout *m_flow;
    QList<PersonCard *> m_cards;
};

namespace DetailTexts {
// "<label>：<value>", the full-width colon in both languages.
QString fact(const QString &label, const QString &value);
}
