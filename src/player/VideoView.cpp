#include "player/VideoView.h"

#include "player/MediaEngine.h"
#include "platform/WakeLock.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QResizeEvent>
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

// Rows of the software picture start on 64-byte boundaries, as mpv's fast paths want.
constexpr size_t rowAlignment = 64;

// The pixel layout of QImage::Format_RGB32 in mpv's names: one 32-bit word 0xffRRGGBB.
const char *softwareFormat()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "bgr0" : "0rgb";
}

} // namespace

// The OpenGL path: a child filling the view, drawing through mpv's OpenGL render API.
class VideoGlSurface final : public QOpenGLWidget {
public:
    explicit VideoGlSurface(VideoView *view)
        : QOpenGLWidget(view)
        , m_view(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
    }

    ~VideoGlSurface() override
    {
        destroyRenderContext();
        // The base class destroys the GL context after this body; its aboutToBeDestroyed must
        // not reach a half-destroyed surface.
        if (QOpenGLContext *gl = context())
            disconnect(gl, nullptr, this, nullptr);
    }

    void createRenderContext();
    void destroyRenderContext();

protected:
    void initializeGL() override
    {
        // The widget's context goes when the widget moves to another window; so must mpv's.
        connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                &VideoGlSurface::destroyRenderContext, Qt::UniqueConnection);
        createRenderContext();
    }

    void paintGL() override;

private:
    static void onRenderUpdate(void *self)
    {
        // Called on an mpv thread: only ask the UI thread to repaint.
        auto *surface = static_cast<VideoGlSurface *>(self);
        QMetaObject::invokeMethod(surface, [surface] { surface->update(); }, Qt::QueuedConnection);
    }

    VideoView *m_view;
    mpv_render_context *m_render = nullptr;
};

void VideoGlSurface::createRenderContext()
{
    MediaEngine *engine = m_view->engine();
    if (m_render || !engine || !engine->handle() || !context())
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
    if (MpvLibrary::api().render_context_create(&m_render, engine->handle(), params) < 0) {
        m_render = nullptr;
        qWarning("VideoView: cannot create the mpv render context");
        doneCurrent();
        return;
    }
    MpvLibrary::api().render_context_set_update_callback(m_render, &VideoGlSurface::onRenderUpdate, this);
    doneCurrent();
    m_view->restoreVideoTrack();
}

void VideoGlSurface::destroyRenderContext()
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

void VideoGlSurface::paintGL()
{
    const qreal dpr = devicePixelRatioF();
    const int w = int(width() * dpr);
    const int h = int(height() * dpr);
    MediaEngine *engine = m_view->engine();
    if (m_render && engine && engine->isOpened()) {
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
    m_view->paintSubtitle(painter);
}

VideoView::VideoView(QWidget *parent)
    : QWidget(parent)
    , m_path(VideoDrawing::current())
    , m_wakeLock(new WakeLock(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    if (m_path == VideoDrawing::Path::OpenGL)
        m_gl = new VideoGlSurface(this);
}

VideoView::~VideoView()
{
    destroyRenderContexts();
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
}

void VideoView::setEngine(MediaEngine *engine)
{
    if (engine == m_engine)
        return;
    destroyRenderContexts();
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    const auto refresh = [this] {
        if (m_gl)
            m_gl->update();
        else
            update();
    };
    if (m_engine) {
        // Direct: the engine is in its destructor and frees libmpv right after this returns.
        connect(m_engine, &MediaEngine::handleAboutToBeDestroyed, this,
                &VideoView::destroyRenderContexts, Qt::DirectConnection);
        connect(m_engine, &MediaEngine::subtitleTextChanged, this, refresh);
        connect(m_engine, &MediaEngine::playingChanged, this, &VideoView::updateWakeLock);
        connect(m_engine, &MediaEngine::opened, this, refresh);
        if (m_gl)
            m_gl->createRenderContext();
        else
            createSoftwareContext();
    }
    updateWakeLock();
    refresh();
}

void VideoView::setSubtitleStyle(int pixelSize, int bottomMarginPx)
{
    if (pixelSize == m_subtitlePixelSize && bottomMarginPx == m_subtitleBottomMargin)
        return;
    m_subtitlePixelSize = qMax(1, pixelSize);
    m_subtitleBottomMargin = qMax(0, bottomMarginPx);
    m_subtitleKey.clear();
    if (m_gl)
        m_gl->update();
    else
        update();
}

QImage VideoView::grabFramebuffer()
{
    if (m_gl)
        return m_gl->grabFramebuffer();
    return grab().toImage();
}

void VideoView::restoreVideoTrack()
{
    // Media opened before the view existed had no video output: bring the video back.
    if (m_engine && m_engine->isOpened()) {
        const char *args[] = {"set", "vid", "auto", nullptr};
        MpvLibrary::api().command_async(m_engine->handle(), 0, args);
    }
}

void VideoView::destroyRenderContexts()
{
    if (m_gl)
        m_gl->destroyRenderContext();
    if (m_software) {
        MpvLibrary::api().render_context_free(m_software);
        m_software = nullptr;
    }
    m_frameValid = false;
}

void VideoView::createSoftwareContext()
{
    if (m_software || !m_engine || !m_engine->handle())
        return;
    int advanced = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (MpvLibrary::api().render_context_create(&m_software, m_engine->handle(), params) < 0) {
        m_software = nullptr;
        qWarning("VideoView: cannot create the mpv software render context");
        return;
    }
    MpvLibrary::api().render_context_set_update_callback(m_software, &VideoView::onSoftwareUpdate, this);
    restoreVideoTrack();
}

// Called on an mpv thread: the UI thread asks mpv what changed.
void VideoView::onSoftwareUpdate(void *self)
{
    auto *view = static_cast<VideoView *>(self);
    QMetaObject::invokeMethod(view, [view] { view->videoUpdated(); }, Qt::QueuedConnection);
}

void VideoView::videoUpdated()
{
    if (!m_software)
        return;
    // Several wake-ups may be queued for one frame; only the first finds it new.
    // A hidden view renders nothing; it renders the frame of the moment when it shows.
    if ((MpvLibrary::api().render_context_update(m_software) & MPV_RENDER_UPDATE_FRAME) && isVisible())
        renderSoftwareFrame();
}

void VideoView::renderSoftwareFrame()
{
    if (!m_software || !m_engine || !m_engine->isOpened())
        return;
    const qreal dpr = devicePixelRatioF();
    const int w = qRound(width() * dpr);
    const int h = qRound(height() * dpr);
    if (w <= 0 || h <= 0)
        return;
    if (m_frame.width() != w || m_frame.height() != h) {
        const size_t stride = (size_t(w) * 4 + rowAlignment - 1) / rowAlignment * rowAlignment;
        const size_t bytes = stride * size_t(h);
        m_frame = QImage();
        if (bytes > m_bufferBytes) {
            m_buffer.reset(new uchar[bytes + rowAlignment]);
            const auto address = reinterpret_cast<quintptr>(m_buffer.get());
            m_pixels = m_buffer.get() + (rowAlignment - address % rowAlignment) % rowAlignment;
            m_bufferBytes = bytes;
        }
        m_frame = QImage(m_pixels, w, h, qsizetype(stride), QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(dpr);
    }
    int size[2] = {w, h};
    size_t stride = size_t(m_frame.bytesPerLine());
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(softwareFormat())},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        // bits() would detach the image from the buffer it wraps.
        {MPV_RENDER_PARAM_SW_POINTER, m_pixels},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (MpvLibrary::api().render_context_render(m_software, params) < 0)
        return;
    m_frameValid = true;
    ++m_softwareFrames;
    update();
}

void VideoView::paintEvent(QPaintEvent *)
{
    if (m_gl)
        return;
    QPainter painter(this);
    if (m_frameValid && m_engine && m_engine->isOpened())
        painter.drawImage(QPointF(0, 0), m_frame);
    else
        painter.fillRect(rect(), Qt::black);
    paintSubtitle(painter);
}

void VideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_gl) {
        m_gl->setGeometry(rect());
        return;
    }
    // The picture of the new size, from the frame mpv shows now.
    if (m_frameValid && isVisible())
        renderSoftwareFrame();
}

void VideoView::paintSubtitle(QPainter &painter)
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
    QWidget::showEvent(event);
    if (m_gl)
        m_gl->setGeometry(rect());
    else
        renderSoftwareFrame();
    updateWakeLock();
}

void VideoView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateWakeLock();
}

void VideoView::updateWakeLock()
{
    m_wakeLock->setActive(m_engine && m_engine->isPlaying() && isVisible());
}
