/*
 * Widgets the detail pages are built from: a fixed-size picture loaded through the image cache,
 * text clamped to a number of lines, a cast tile and the cast grid. Sizes are given in design
 * units and recomputed in units().apply callbacks, so they follow scale changes. CastView makes
 * one PersonCard per person in a flow layout, and each card owns a DetailPicture that loads its
 * photo. ClampedText computes its lines with the same function for its height and for painting, so
 * the height it asks for matches what it draws.
 */
#include "media_server/DetailParts.h"

#include "controls/FlowLayout.h"
#include "controls/FocusNavigation.h"
#include "controls/ImageCache.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

DetailPicture::DetailPicture(qreal widthW, qreal heightW, QString placeholder, QWidget *parent)
    : QWidget(parent)
    , m_widthW(widthW)
    , m_heightW(heightW)
    , m_placeholder(std::move(placeholder))
{
    // Mouse events go through to whatever holds the picture, such as the PersonCard button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both sides are converted with w(), so the picture keeps its proportions on any screen shape.
    units().apply(this, [this] { setFixedSize(units().w(m_widthW), units().w(m_heightW)); });
}

void DetailPicture::load(const QUrl &url, const QList<HttpRequest::Header> &headers)
{
    // A new address ends the wait for the old one.
    delete m_loading;
    // Reset so that an empty url, which returns early, leaves no pointer to the deleted object for
    // the next load to delete again.
    m_loading = nullptr;
    m_url = url;
    // Clearing the image shows the placeholder until the new image arrives, and keeps it for an
    // empty url.
    m_image = QImage();
    update();
    if (url.isEmpty())
        return;
    // A fresh child object serves as the context of this request and is owned by the widget.
    m_loading = new QObject(this);
    // The image is asked for at the widget's own pixel size, computed exactly as in setFixedSize.
    ImageCache::instance().load(url, headers, QSize(units().w(m_widthW), units().w(m_heightW)), m_loading,
                                [this](const QImage &image) {
                                    m_image = image;
                                    update();
                                });
}

void DetailPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // When the placeholder resource is null as well, a plain tile colour fills the rectangle.
    const QImage shown = m_image.isNull() ? QImage(m_placeholder) : m_image;
    if (shown.isNull()) {
        p.fillRect(rect(), Theme::tileBackground);
        return;
    }
    // Cover the rectangle, cutting what overhangs evenly on both sides.
    const QSizeF scaled = QSizeF(shown.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const qreal sx = shown.width() / scaled.width();
    const qreal sy = shown.height() / scaled.height();
    p.drawImage(QRectF(rect()), shown,
                QRectF((scaled.width() - width()) / 2 * sx, (scaled.height() - height()) / 2 * sy, width() * sx,
                       height() * sy));
}

ClampedText::ClampedText(int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_maxLines(maxLines)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width lets a layout ask for a height that fits the wrapped line count at the
    // width it offers.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ClampedText::setTextFont(const QFont &font)
{
    m_font = font;
    updateGeometry();
    update();
}

QStringList ClampedText::lines(int width) const
{
    QStringList shown;
    if (m_text.isEmpty() || width <= 0)
        return shown;
    // Line breaks of the server's text break lines here too.
    QString text = m_text;
    // QTextLayout only breaks on QChar::LineSeparator, not on a plain newline.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, m_font);
    QTextOption option;
    // A long word without spaces is broken anywhere rather than running past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With m_maxLines 3, the first two lines are taken as laid out and the third takes all the
        // remaining text; with m_maxLines 1 the first line does.
        if (shown.size() == m_maxLines - 1) {
            // The last line allowed takes the rest, elided when it does not fit.
            const QString rest = text.mid(line.textStart()).simplified();
            shown << QFontMetrics(m_font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        shown << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return shown;
}

int ClampedText::heightForWidth(int width) const
{
    // Empty text still reserves the height of one line.
    return std::max<qsizetype>(1, lines(width).size()) * QFontMetrics(m_font).lineSpacing();
}

QSize ClampedText::sizeHint() const
{
    // Until the widget has a width, 100 units is assumed for computing the height.
    return {units().w(100), heightForWidth(width() > 0 ? width() : units().w(100))};
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(Qt::white);
    const int step = QFontMetrics(m_font).lineSpacing();
    int y = 0;
    for (const QString &line : lines(width())) {
        p.drawText(QRect(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += step;
    }
}

PersonCard::PersonCard(const People &person, const QUrl &picture, QWidget *parent)
    : FocusButton(parent)
    , m_person(person)
{
    setObjectName(QStringLiteral("personCard"));
    setText(person.name);
    setAccessibleName(person.name);
    // A 60 by 80 unit picture with the avatar asset as placeholder.
    m_picture = new DetailPicture(60, 80, QStringLiteral(":/assets/place_avatar.jpg"), this);
    // No extra headers are sent; an empty url keeps the placeholder.
    m_picture->load(picture, {});
    units().apply(this, [this] {
        const int pad = units().w(2);
        // The picture sits pad in from the top-left corner, matching the padding sizeHint adds.
        m_picture->move(pad, pad);
        updateGeometry();
    });
}

QSize PersonCard::sizeHint() const
{
    const auto &u = units();
    const int pad = u.w(2);
    // Width is the picture plus a pad on each side; height adds one line of the name font and one
    // more pad below it.
    return {u.w(60) + 2 * pad, u.w(80) + 2 * pad + QFontMetrics(Theme::textFont(u.sp(8))).height() + pad};
}

void PersonCard::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (highlighted())
        p.fillPath(outline(), Theme::focusBlue);
    else if (hovered())
        p.fillPath(outline(), hoverWash());
    const int pad = u.w(2);
    const QFont font = Theme::textFont(u.sp(8));
    p.setFont(font);
    p.setPen(Qt::white);
    // The name area runs from just below the picture to the card's bottom; the clip keeps a long
    // name inside it.
    const QRect nameRect(pad, m_picture->geometry().bottom() + 1, width() - 2 * pad, height() - m_picture->geometry().bottom() - 1);
    p.setClipRect(nameRect);
    p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

CastView::CastView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("castView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_heading = new QLabel(tr("Actors"), this);
    m_heading->setObjectName(QStringLiteral("actorsHeading"));
    m_heading->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    column->addWidget(m_heading);
    m_tiles = new QWidget(this);
    m_flow = new FlowLayout(m_tiles);
    // The same 6-unit gap between tiles and between rows, read through the lambdas so it follows
    // the scale.
    m_flow->setSpacingRule([] { return units().w(6); }, [] { return units().w(6); });
    column->addWidget(m_tiles);
    units().apply(this, [this, column] {
        m_heading->setFont(Theme::textFont(units().sp(11), true));
        column->setSpacing(units().h(4));
        // Invalidated so the flow lays the tiles out again with the new spacing.
        m_flow->invalidate();
    });
}

void CastView::keyPressEvent(QKeyEvent *event)
{
    // Up from a tile goes to the nearest control above it on the page (a tile at the right
    // end would otherwise find only the title bar's buttons straight above it).
    if (event->key() == Qt::Key_Up && parentWidget()
        && FocusNavigation::move(parentWidget(), FocusNavigation::Direction::Up)) {
        event->accept();
        return;
    }
    event->ignore();
}

void CastView::setPeople(const QList<People> &people, const std::function<QUrl(const People &)> &pictureOf)
{
    // The old cards are deleted first, so m_cards holds only the current ones.
    qDeleteAll(m_cards);
    m_cards.clear();
    for (const People &person : people) {
        auto *card = new PersonCard(person, pictureOf(person), m_tiles);
        m_flow->addWidget(card);
        // Widgets added to an already visible parent stay hidden until shown.
        card->show();
        m_cards << card;
    }
    m_flow->invalidate();
}

namespace DetailTexts {

QString fact(const QString &label, const QString &value)
{
    // No space after the full-width colon.
    return label + QStringLiteral("：") + value;
}

} // namespace DetailTexts
