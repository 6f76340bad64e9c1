#include "controls/LoadingOverlay.h"

#include "controls/Spinner.h"

#include <QKeyEvent>
#include <QPainter>

LoadingOverlay::LoadingOverlay(QWidget *host)
    : QWidget(host)
{
    setObjectName(QStringLiteral("loadingOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    m_spinner = new Spinner(this);
    m_spinner->resize(48, 48);
}

void LoadingOverlay::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat())
        m_escapePressed = true;
}

// Back acts on release, as everywhere; only a press seen here counts, so an Escape held
// down before the overlay came does not cancel. The overlay stays until the cancelled
// requests have reported, and keeps the keys until then.
void LoadingOverlay::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() != Qt::Key_Escape || event->isAutoRepeat() || !m_escapePressed)
        return;
    m_escapePressed = false;
    emit backRequested();
}

void LoadingOverlay::resizeEvent(QResizeEvent *)
{
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 80));
}
