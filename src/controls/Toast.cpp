/*
 * Shows short text messages as child widgets over one host widget, kept oldest first in a shared
 * list of guarded pointers that drives both stacking and visibleTexts. show builds a toast,
 * appends it, restacks every live toast and fades it in through an opacity effect; after fadeMs
 * plus shownMs a second animation fades it out, and when that ends the toast leaves the list, is
 * deleted later and the rest restack. show does nothing until setHost has given a host, and
 * nothing after that host is destroyed.
 */
#include "controls/Toast.h"

#include "controls/Theme.h"
#include "tool/Units.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

namespace {
QPointer<QWidget> g_toastHost;
// Entries go null if a toast is destroyed by other means, such as with its host, so every reader
// skips null ones.
QList<QPointer<Toast>> g_live;
} // namespace

void Toast::setHost(QWidget *host)
{
    g_toastHost = host;
}

void Toast::show(const QString &text)
{
    if (!g_toastHost)
        return;
    auto *toast = new Toast(text, g_toastHost);
    g_live.append(toast);
    // Restacking before the first show puts the new toast straight at its final place below the
    // older ones.
    relayout();
    // Qualified because the static show(const QString &) hides the inherited QWidget::show.
    toast->QWidget::show();
    toast->raise();

    auto *effect = new QGraphicsOpacityEffect(toast);
    effect->setOpacity(0);
    toast->setGraphicsEffect(effect);
    auto *fadeIn = new QPropertyAnimation(effect, "opacity", toast);
    fadeIn->setDuration(fadeMs);
    fadeIn->setEndValue(1.0);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    // The toast is the timer's context, so the callback is dropped if the toast dies first;
    // fade-out starts at 250 + 2000 = 2250 ms and ends near 2500 ms.
    QTimer::singleShot(fadeMs + shownMs, toast, [toast, effect] {
        auto *fadeOut = new QPropertyAnimation(effect, "opacity", toast);
        fadeOut->setDuration(fadeMs);
        fadeOut->setEndValue(0.0);
        connect(fadeOut, &QPropertyAnimation::finished, toast, [toast] {
            g_live.removeAll(toast);
            toast->deleteLater();
            relayout();
        });
        fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

QStringList Toast::visibleTexts()
{
    QStringList texts;
    for (const auto &t : std::as_const(g_live)) {
        if (t)
            texts << t->m_text;
    }
    return texts;
}

Toast::Toast(const QString &text, QWidget *host)
    : QWidget(host)
    , m_text(text)
{
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    place();
}

void Toast::place()
{
    const QFont font = Theme::textFont(units().sp(8));
    const QFontMetrics fm(font);
    const int padX = units().w(8);
    const int padY = units().h(5);
    // Wrapping width is four fifths of the host, so an 800 px host allows 640 px minus both
    // paddings for text.
    const int maxWidth = parentWidget()->width() * 4 / 5;
    const QRect text = fm.boundingRect(QRect(0, 0, maxWidth - 2 * padX, 10000),
                                       Qt::AlignCenter | Qt::TextWordWrap, m_text);
    resize(text.width() + 2 * padX, text.height() + 2 * padY);
}

void Toast::relayout()
{
    if (!g_toastHost)
        return;
    // A y below zero marks the first live toast, which is centred vertically; each later one sits
    // 6 px below the previous, e.g. host 600 tall, toasts 40 tall: y 280, then 326.
    int y = -1;
    for (const auto &t : std::as_const(g_live)) {
        if (!t)
            continue;
        t->place();
        if (y < 0)
            y = (g_toastHost->height() - t->height()) / 2;
        t->move((g_toastHost->width() - t->width()) / 2, y);
        y += t->height() + 6;
    }
}

void Toast::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), 10, 10);
    p.fillPath(path, QColor(0, 0, 0, qRound(255 * 0.87)));
    p.setPen(Qt::white);
    p.setFont(Theme::textFont(units().sp(8)));
    // Same font and horizontal padding as place, so the text wraps exactly as it was measured.
    p.drawText(rect().adjusted(units().w(8), 0, -units().w(8), 0), Qt::AlignCenter | Qt::TextWordWrap, m_text);
}
