/*
 * Draws one row of the channel menu from left to right: an optional play-symbol slot, an optional
 * logo box, then the name alone or the name over two guide lines. The setters store the look, the
 * playing flag, the guide lines and the logo, rebuild the accessible name from them where it
 * depends on them, and ask for a repaint; paintEvent reads all of this state back. Logos arrive
 * later from the image cache, and the row draws the name's initials until one lands. drawLogo and
 * initialsOf are static and need no row.
 */
#include "atv/MenuRow.h"

#include "controls/ImageCache.h"
#include "controls/Icons.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>

namespace {
// The logo box before a channel's name, in design units.
constexpr int logoWidth = 36;
constexpr int logoHeight = 24;

} // namespace

// The image is scaled to fit the box with its aspect ratio kept, then centred: a 100×50 logo in a
// 36×24 box becomes 36×18, drawn 3 px below the box top. save and restore keep these hints, the
// pen and the font from leaking into the caller's painter.
void MenuRow::drawLogo(QPainter &p, const QRect &box, const QImage &logo, const QString &initials)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!logo.isNull()) {
        const QSize fitted = logo.size().scaled(box.size(), Qt::KeepAspectRatio);
        const QRect target(box.x() + (box.width() - fitted.width()) / 2, box.y() + (box.height() - fitted.height()) / 2,
                           fitted.width(), fitted.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, logo);
    } else {
        QPainterPath path;
        // The corner radius is a fifth of the box height. The font is half the height but never
        // under 8 px, so a 24 px box gets 12 px bold and a 10 px box gets 8 px.
        path.addRoundedRect(box, box.height() / 5.0, box.height() / 5.0);
        p.fillPath(path, QColor(0xFF4A4A4A));
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPixelSize(qMax(8, box.height() / 2));
        font.setBold(true);
        p.setFont(font);
        p.drawText(box, Qt::AlignCenter, initials);
    }
    p.restore();
}

MenuRow::MenuRow(const QString &name, bool withPlaySlot, QWidget *parent)
    : FocusButton(parent)
    , m_withPlaySlot(withPlaySlot)
{
    setText(name);
    updateAccessibleName();
}

QString MenuRow::initialsOf(const QString &name)
{
    // A word is a run of letters or digits, so spaces and punctuation split words. The loop stops
    // at two initials, so "my news 24" gives "MN" and an empty name gives an empty string.
    static const QRegularExpression words(QStringLiteral("[\\p{L}\\p{N}]+"));
    QString initials;
    for (auto it = words.globalMatch(name); it.hasNext() && initials.size() < 2;) {
        const QString word = it.next().captured();
        // A word in a script without spaces (Chinese) stands for the name alone.
        if (word.front().script() == QChar::Script_Han)
            return initials.isEmpty() ? QString(word.front()) : initials;
        // Reached only for words not starting with a Han character. A Han word met first returns
        // its first character alone; one met after a Latin initial returns what has been gathered,
        // so "A 中文" gives "A".
        initials += word.front().toUpper();
    }
    return initials;
}

// The row gets a logo slot even for an empty address, and the old image is dropped so the initials
// show until the new image arrives. The callback holds a QPointer because the row may be destroyed
// before the cache answers. A null image keeps the initials. The size asked for matches the box
// that paintEvent draws.
void MenuRow::setLogo(const QUrl &logo)
{
    m_logoSlot = true;
    m_logo = QImage();
    update();
    if (logo.isEmpty())
        return;
    const auto &u = units();
    ImageCache::instance().load(logo, {}, QSize(u.sp(logoWidth), u.sp(logoHeight)), this,
                                [row = QPointer(this)](const QImage &image) {
                                    if (row && !image.isNull()) {
                                        row->m_logo = image;
                                        row->update();
                                    }
                                });
}

void MenuRow::setGuide(const QString &now, const QString &next)
{
    m_now = now;
    m_next = next;
    updateAccessibleName();
    update();
}

void MenuRow::updateAccessibleName()
{
    // The spoken name joins the text, the non-empty guide lines, "playing" and "selected" with
    // commas. Both Selected and SelectedElsewhere count as selected.
    QString name = text();
    for (const QString &line : {m_now, m_next}) {
        if (!line.isEmpty())
            name += QStringLiteral(", ") + line;
    }
    if (m_playing)
        name += QStringLiteral(", ") + tr("playing");
    if (m_look != Look::Plain)
        name += QStringLiteral(", ") + tr("selected");
    setAccessibleName(name);
}

void MenuRow::setLook(Look look)
{
    // Setting the same look again causes no repaint and no rebuild of the accessible name.
    if (m_look == look)
        return;
    m_look = look;
    updateAccessibleName();
    update();
}

void MenuRow::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    updateAccessibleName();
    update();
}

void MenuRow::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    if (m_look == Look::Selected)
        p.fillRect(rect(), Theme::focusBlue);
    int x = u.w(4);
    // The slot takes u.w(14) plus a u.w(3) gap whether or not the row plays, so names in a
    // play-slot column stay aligned. Rows without the slot start at u.w(4).
    if (m_withPlaySlot) {
        if (m_playing) {
            p.setPen(Qt::white);
            p.setFont(Theme::iconFont(u.sp(16)));
            p.drawText(QRect(0, 0, u.w(14), height()), Qt::AlignCenter, QString(Icons::playArrow));
        }
        x = u.w(14) + u.w(3);
    }
    if (m_logoSlot) {
        const QRect box(x, (height() - u.sp(logoHeight)) / 2, u.sp(logoWidth), u.sp(logoHeight));
        drawLogo(p, box, m_logo, initialsOf(text()));
        // The text starts u.w(4) after the box's right edge. The box is centred vertically in the
        // row.
        x = box.right() + 1 + u.w(4);
    }
    p.setPen(m_look == Look::SelectedElsewhere ? Theme::lightBlue : QColor(Qt::white));
    p.setFont(Theme::textFont(u.sp(12)));
    const int textWidth = width() - x - u.w(2);
    // Without guide lines the name is only vertically centred and is not elided explicitly.
    if (m_now.isEmpty() && m_next.isEmpty()) {
        p.drawText(QRect(x, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        return;
    }
    // The name over the two guide lines, each elided to the row.
    const int line = u.sp(15);
    // The name (sp 20) and two lines (sp 15 each) form one block centred in the row. For a 54 px
    // row with sp(n) = n, top is (54 - 20 - 30) / 2 = 2.
    const int top = (height() - u.sp(20) - 2 * line) / 2;
    p.drawText(QRect(x, top, textWidth, u.sp(20)), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, textWidth));
    p.setFont(Theme::textFont(u.sp(10)));
    // The guide lines turn white on the blue of a Selected row and stay grey otherwise.
    p.setPen(m_look == Look::Selected ? QColor(Qt::white) : QColor(0xFFBDBDBD));
    int y = top + u.sp(20);
    for (const QString &guideLine : {m_now, m_next}) {
        p.drawText(QRect(x, y, textWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(guideLine, Qt::ElideRight, textWidth));
        y += line;
    }
}
