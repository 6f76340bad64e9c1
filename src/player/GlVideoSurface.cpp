/*
 * Draws mpv's video frames into an OpenGL widget and paints the subtitle over them with QPainter.
 * The mpv render context is made once both an engine and a GL context exist, from setEngine or
 * initializeGL. release frees it when the engine changes, when the GL context goes, or when the
 * widget is destroyed. mpv's update callback only queues a repaint, and paintGL renders the frame
 * into the widget's framebuffer or clears it to black.
 */
#include "player/GlVideoSurface.h"

#include "player/MediaEngine.h"
#include "player/SubtitlePainter.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include "player/MpvLibrary.h"
#include <mpv/render_gl.h>

namespace {

// mpv looks up OpenGL functions through this; it needs the widget's context to be current, which
// createRenderContext ensures.
void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

} // namespace

GlVideoSurface::GlVideoSurface(QWidget *parent, SubtitlePainter *subtitles)
    : QOpenGLWidget(parent)
    , m_subtitles(subtitles)
{
    // Mouse events pass through to widgets below, and the surface never takes keyboard focus.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
}

GlVideoSurface::~GlVideoSurface()
{
    release();
    // The base class destroys the GL context after this body; its aboutToBeDestroyed must
    // not reach a half-destroyed surface.
    if (QOpenGLContext *gl = context())
        disconnect(gl, nullptr, this, nullptr);
}

void GlVideoSurface::setEngine(MediaEngine *engine)
{
    release();
    m_engine = engine;
    createRenderContext();
    update();
}

void GlVideoSurface::initializeGL()
{
    // The widget's context goes when the widget moves to another window; so must mpv's.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &GlVideoSurface::release, Qt::UniqueConnection);
    createRenderContext();
}

// Called on an mpv thread: only ask the UI thread to repaint.
void GlVideoSurface::onRenderUpdate(void *self)
{
    auto *surface = static_cast<GlVideoSurface *>(self);
    QMetaObject::invokeMethod(surface, [surface] { surface->update(); }, Qt::QueuedConnection);
}

void GlVideoSurface::createRenderContext()
{
    // Nothing happens while a render context exists or until both the engine and the GL context
    // are present, so calls from both setEngine and initializeGL create one context.
    if (m_render || !m_engine || !context())
        return;
    makeCurrent();
    mpv_opengl_init_params gl{&procAddress, nullptr};
    int advanced = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    m_render = m_engine->createRenderContext(params);
    if (!m_render) {
        // An invalid engine has no mpv core, so its failure is expected and not logged.
        if (m_engine->isValid())
            qWarning("VideoView: cannot create the mpv render context");
        doneCurrent();
        return;
    }
    MpvLibrary::api().render_context_set_update_callback(m_render, &GlVideoSurface::onRenderUpdate, this);
    doneCurrent();
}

void GlVideoSurface::release()
{
    if (!m_render)
        return;
    // Without a GL context, for example when the widget was never initialised, the render context
    // is still freed, just without making a context current.
    const bool haveContext = context() != nullptr;
    if (haveContext)
        makeCurrent();
    MpvLibrary::api().render_context_free(m_render);
    m_render = nullptr;
    if (haveContext)
        doneCurrent();
}

void GlVideoSurface::paintGL()
{
    const qreal dpr = devicePixelRatioF();
    const int w = int(width() * dpr);
    const int h = int(height() * dpr);
    if (m_render && m_engine && m_engine->isOpened()) {
        // This is the widget's own framebuffer in device pixels: 800×600 at ratio 1.5 gives
        // 1200×900.
        mpv_opengl_fbo fbo{int(defaultFramebufferObject()), w, h, 0};
        int flip = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        MpvLibrary::api().render_context_render(m_render, params);
    } else {
        QOpenGLFunctions *gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    QPainter painter(this);
    // Subtitles are painted after the video so they lie on top; with no engine an empty text is
    // passed.
    m_subtitles->paint(painter, m_engine ? m_engine->subtitleText() : QString(), size(), dpr, font());
}
