#include "player/VideoView.h"

#include "player/MediaEngine.h"
#include "platform/WakeLock.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QTextLayout>

#include "player/MpvLibrary.h"
#include <mpv/render_gl.h>

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

constexpr int shadowAlpha = 222;   // 87 % of 255

// A 3x3 Gaussian over the alpha channel: the shadows' blur of 1.
QImage blurred(const QImage &src)
{
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const int w = src.width();
    const int h = src.height();
    static const int kernel[3] = {1, 2, 1};
    for (int y = 1; y < h - 1; ++y) {
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 1; x < w - 1; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y + dy));
                for (int dx = -1; dx <= 1; ++dx)
                    sum += qAlpha(row[x + dx]) * kernel[dx + 1] * kernel[dy + 1];
            }
            dst[x] = qRgba(0, 0, 0, sum / 16);
        }
    }
    return out;
}

} // namespace

VideoView::VideoView(QWidget *parent)
    : QOpenGLWidget(parent)
    , m_wakeLock(new WakeLock(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
}

VideoView::~VideoView()
{
    destroyRenderContext();
    // The base class destroys the GL context after this body; its aboutToBeDestroyed must
    // not reach a half-destroyed view.
    if (QOpenGLContext *gl = context())
        disconnect(gl, nullptr, this, nullptr);
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
}

void VideoView::setEngine(MediaEngine *engine)
{
    if (engine == m_engine)
        return;
    destroyRenderContext();
    if (m_engine) {
        disconnect(m_engine, nullptr, this, nullptr);
    }
    m_engine = engine;
    if (m_engine) {
        // Direct: the engine is in its destructor and frees libmpv right after this returns.
        connect(m_engine, &MediaEngine::handleAboutToBeDestroyed, this,
                &VideoView::destroyRenderContext, Qt::DirectConnection);
        connect(m_engine, &MediaEngine::subtitleTextChanged, this, qOverload<>(&VideoView::update));
        connect(m_engine, &MediaEngine::playingChanged, this, &VideoView::updateWakeLock);
        connect(m_engine, &MediaEngine::opened, this, qOverload<>(&VideoView::update));
        if (context())
            createRenderContext();
    }
    updateWakeLock();
    update();
}

void VideoView::setSubtitleStyle(int pixelSize, int bottomMarginPx)
{
    if (pixelSize == m_subtitlePixelSize && bottomMarginPx == m_subtitleBottomMargin)
        return;
    m_subtitlePixelSize = qMax(1, pixelSize);
    m_subtitleBottomMargin = qMax(0, bottomMarginPx);
    m_subtitleKey.clear();
    update();
}

void VideoView::initializeGL()
{
    // The widget's context goes when the widget moves to another window; so must mpv's.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
            &VideoView::destroyRenderContext, Qt::UniqueConnection);
    createRenderContext();
}

void VideoView::createRenderContext()
{
    if (m_render || !m_engine || !m_engine->handle() || !context())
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
    if (MpvLibrary::api().render_context_create(&m_render, m_engine->handle(), params) < 0) {
        m_render = nullptr;
        qWarning("VideoView: cannot create the mpv render context");
        doneCurrent();
        return;
    }
    MpvLibrary::api().render_context_set_update_callback(m_render, &VideoView::onRenderUpdate, this);
    doneCurrent();
    // Media opened before the view existed had no video output: bring the video back.
    if (m_engine->isOpened()) {
        const char *args[] = {"set", "vid", "auto", nullptr};
        MpvLibrary::api().command_async(m_engine->handle(), 0, args);
    }
}

void VideoView::destroyRenderContext()
{
    if (!m_render)
        return;
    const bool haveContext = context() != nullptr;
    if (haveContext)
        makeCurrent();
    MpvLibrary::api().render_context_free(m_render);
    m_render = nullptr;
    if (haveContext)
        doneCurrent();
}

// Called on an mpv thread: only ask the UI thread to repaint.
void VideoView::onRenderUpdate(void *self)
{
    QMetaObject::invokeMethod(static_cast<VideoView *>(self), qOverload<>(&VideoView::update),
                              Qt::QueuedConnection);
}

void VideoView::paintGL()
{
    const qreal dpr = devicePixelRatioF();
    const int w = int(width() * dpr);
    const int h = int(height() * dpr);
    if (m_render && m_engine && m_engine->isOpened()) {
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
    paintSubtitle();
}

void VideoView::paintSubtitle()
{
    const QString text = m_engine ? m_engine->subtitleText().trimmed() : QString();
    if (text.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    const int maxWidth = qMax(1, width() - 2 * m_subtitlePixelSize);
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(m_subtitlePixelSize).arg(maxWidth).arg(dpr).arg(text);
    if (key != m_subtitleKey) {
        m_subtitleImage = renderSubtitle(text, maxWidth, dpr);
        m_subtitleKey = key;
    }
    const QSizeF size = m_subtitleImage.deviceIndependentSize();
    // The image has one pixel of shadow room around the text.
    const QPointF topLeft((width() - size.width()) / 2.0,
                          height() - m_subtitleBottomMargin - size.height() + 2);
    QPainter painter(this);
    painter.drawImage(topLeft, m_subtitleImage);
}

QImage VideoView::renderSubtitle(const QString &text, int maxWidth, qreal dpr) const
{
    QFont font = this->font();
    font.setPixelSize(m_subtitlePixelSize);
    const QFontMetrics metrics(font);
    const int flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap;
    const QRect bounds = metrics.boundingRect(QRect(0, 0, maxWidth, 100000), flags, text);
    const int pad = 3;
    const QSize logical(bounds.width() + 2 * pad, bounds.height() + 2 * pad);
    const QRect textRect(pad, pad, bounds.width(), bounds.height());

    QImage shadow(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(dpr);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setFont(font);
        p.setPen(QColor(0, 0, 0, 255));
        for (const QPoint offset : {QPoint(1, 1), QPoint(-1, -1), QPoint(-1, 1), QPoint(1, -1)})
            p.drawText(textRect.translated(offset), flags, text);
    }
    QImage image = blurred(shadow);
    image.setDevicePixelRatio(dpr);
    {
        QPainter p(&image);
        // The four shadows overlap into one soft outline at 87 % opacity.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRect(QPoint(0, 0), logical), QColor(0, 0, 0, shadowAlpha));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(textRect, flags, text);
    }
    return image;
}

void VideoView::showEvent(QShowEvent *event)
{
    QOpenGLWidget::showEvent(event);
    updateWakeLock();
}

void VideoView::hideEvent(QHideEvent *event)
{
    QOpenGLWidget::hideEvent(event);
    updateWakeLock();
}

void VideoView::updateWakeLock()
{
    m_wakeLock->setActive(m_engine && m_engine->isPlaying() && isVisible());
}
