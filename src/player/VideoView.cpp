/*
 * Shows an engine's picture through the surface of the run's drawing path: the view keeps the
 * attached engine, turns its subtitle changes, its opens and style changes into redraws, and keeps
 * the surface widget the view's size.
 */
#include "player/VideoView.h"

#include "player/MediaEngine.h"
#include "player/VideoSurface.h"

#include <QResizeEvent>

VideoView::VideoView(QWidget *parent)
    : QWidget(parent)
    , m_path(VideoDrawing::current())
    , m_surface(VideoSurface::create(m_path, this, &m_subtitles))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

VideoView::~VideoView()
{
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    // Before the subtitle painter it draws with.
    delete m_surface->widget();
}

void VideoView::setEngine(MediaEngine *engine)
{
    // Attaching the same engine again returns here, so its signals are never connected twice.
    if (engine == m_engine)
        return;
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    if (m_engine) {
        // Direct: the engine is in its destructor and frees libmpv right after this returns.
        connect(m_engine, &MediaEngine::handleAboutToBeDestroyed, this, [this] { m_surface->release(); },
                Qt::DirectConnection);
        connect(m_engine, &MediaEngine::subtitleTextChanged, this, [this] { m_surface->refresh(); });
        connect(m_engine, &MediaEngine::opened, this, [this] { m_surface->refresh(); });
    }
    m_surface->setEngine(m_engine);
}

void VideoView::setSubtitleStyle(int pixelSize, int bottomMarginPx)
{
    // Redraws only when setStyle returns true.
    if (m_subtitles.setStyle(pixelSize, bottomMarginPx))
        m_surface->refresh();
}

QImage VideoView::grabFramebuffer()
{
    return m_surface->grabFramebuffer();
}

int VideoView::softwareFrames() const
{
    return m_surface->softwareFrames();
}

void VideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_surface->widget()->setGeometry(rect());
}

void VideoView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Also on showing, so the surface fills the view when it first appears.
    m_surface->widget()->setGeometry(rect());
}
