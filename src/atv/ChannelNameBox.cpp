/*
 * Paints a rounded label for the chosen channel: its name, optionally a logo (or initials) at the
 * left and optionally the guide's now and next lines below. Setters only store state and call
 * update(); paintEvent lays everything out from units() on each paint. The logo is loaded through
 * ImageCache and applied only if the box still exists and still wants that URL.
 */
#include "atv/ChannelNameBox.h"

#include "atv/MenuRow.h"
#include "controls/ImageCache.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

ChannelNameBox::ChannelNameBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("channelNameBox"));
    // Mouse events pass through to the widgets beneath, so the box never takes a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChannelNameBox::setName(const QString &name)
{
    m_name = name;
    update();
}

void ChannelNameBox::setLogo(const QUrl &logo)
{
    // A repeat of the same URL keeps the loaded image and skips the load; the slot check makes the
    // first call after clearLogo() go through even when the URL matches.
    if (m_logoSlot && logo == m_logoUrl)
        return;
    m_logoSlot = true;
    m_logoUrl = logo;
    // The old image is dropped at once, so initials show until the new logo arrives or for good if
    // the URL is empty.
    m_logo = QImage();
    update();
    if (logo.isEmpty())
        return;
    const auto &u = units();
    ImageCache::instance().load(logo, {}, QSize(u.sp(48), u.sp(32)), this, [box = QPointer(this), logo](const QImage &image) {
        // The QPointer guards against a box destroyed before the load finishes, and the URL check
        // drops a late image for a logo that has since been replaced.
        if (box && box->m_logoUrl == logo && !image.isNull()) {
            box->m_logo = image;
            box->update();
        }
    });
}

void ChannelNameBox::clearLogo()
{
    m_logoSlot = false;
    m_logoUrl.clear();
    m_logo = QImage();
    update();
}

void ChannelNameBox::setGuide(const QString &now, const QString &next)
{
    // Equal texts skip the repaint.
    if (now == m_now && next == m_next)
        return;
    m_now = now;
    m_next = next;
    update();
}

void ChannelNameBox::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), u.spf(15), u.spf(15));
    QColor fill(0xFF353535);
    fill.setAlphaF(0.8);
    p.fillPath(path, fill);
    p.setPen(Qt::white);
    p.setFont(Theme::textFont(u.sp(14)));
    QRect r = rect().adjusted(u.w(8), 0, -u.w(8), 0);
    if (m_logoSlot) {
        // The logo at the left, level with the name; the texts beside it.
        const QRect box(r.x(), (u.sp(30) - u.sp(24)) / 2 + (hasGuide() ? 0 : (height() - u.sp(30)) / 2), u.sp(36), u.sp(24));
        MenuRow::drawLogo(p, box, m_logo, MenuRow::initialsOf(m_name));
        // The texts start sp(4)-ish later, a w(4) gap past the logo box.
        r.setLeft(box.right() + 1 + u.w(4));
    }
    if (!hasGuide()) {
        p.drawText(r, Qt::AlignCenter, p.fontMetrics().elidedText(m_name, Qt::ElideRight, r.width()));
        return;
    }
    // The name in the top 30 units, then one line each for now and next.
    const int line = u.sp(16);
    const QRect nameRect(r.x(), 0, r.width(), u.sp(30));
    p.drawText(nameRect, Qt::AlignCenter, p.fontMetrics().elidedText(m_name, Qt::ElideRight, r.width()));
    p.setFont(Theme::textFont(u.sp(11)));
    int y = nameRect.bottom() + 1;
    for (const QString &text : {m_now, m_next}) {
        if (text.isEmpty())
            continue;
        // The now line is white and the next one light blue, chosen by comparing with m_now, so a
        // next equal to now is also white.
        p.setPen(text == m_now ? QColor(Qt::white) : Theme::lightBlue);
        p.drawText(QRect(r.x(), y, r.width(), line), Qt::AlignHCenter | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
        y += line;
    }
}
