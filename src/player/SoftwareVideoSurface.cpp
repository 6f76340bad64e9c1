#include "player/SoftwareVideoSurface.h"

#include "player/MediaEngine.h"
#include "player/SubtitlePainter.h"

#include <QPainter>

#include "player/MpvLibrary.h"

namespace {

// Rows of the picture start on 64-byte boundaries, as mpv's fast paths want.
constexpr size_t rowAlignment = 64;

// The pixel layout of QImage::Format_RGB32 in mpv's names: one 32-bit word 0xffRRGGBB.
const char *softwareFormat()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "bgr0" : "0rgb";
}

} // namespace

SoftwareVideoSurface::SoftwareVideoSurface(QWidget *parent, SubtitlePainter *subtitles)
    : QWidget(parent)
    , m_subtitles(subtitles)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

SoftwareVideoSurface::~SoftwareVideoSurface()
{
    release();
}

void SoftwareVideoSurface::setEngine(MediaEngine *engine)
{
    release();
    m_engine = engine;
    if (m_engine) {
        int advanced = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        m_render = m_engine->createRenderContext(params);
        if (m_render)
            MpvLibrary::api().render_context_set_update_callback(m_render, &SoftwareVideoSurface::onUpdate, this);
        else if (m_engine->isValid())
            qWarning("VideoView: cannot create the mpv software render context");
    }
    update();
}

void SoftwareVideoSurface::release()
{
    if (m_render) {
        MpvLibrary::api().render_context_free(m_render);
        m_render = nullptr;
    }
    m_frameValid = false;
}

// Called on an mpv thread: the UI thread asks mpv what changed.
void SoftwareVideoSurface::onUpdate(void *self)
{
    auto *surface = static_cast<SoftwareVideoSurface *>(self);
    QMetaObject::invokeMethod(surface, [surface] { surface->frameUpdated(); }, Qt::QueuedConnection);
}

void SoftwareVideoSurface::frameUpdated()
{
    if (!m_render)
        return;
    // Several wake-ups may be queued for one frame; only the first finds it new.
    // A hidden surface renders nothing; it renders the frame of the moment when it shows.
    if ((MpvLibrary::api().render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME) && isVisible())
        renderFrame();
}

void SoftwareVideoSurface::renderFrame()
{
    if (!m_render || !m_engine || !m_engine->isOpened())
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
    if (MpvLibrary::api().render_context_render(m_render, params) < 0)
        return;
    m_frameValid = true;
    ++m_frames;
    update();
}

void SoftwareVideoSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_frameValid && m_engine && m_engine->isOpened())
        painter.drawImage(QPointF(0, 0), m_frame);
    else
        painter.fillRect(rect(), Qt::black);
    m_subtitles->paint(painter, m_engine ? m_engine->subtitleText() : QString(), size(), devicePixelRatioF(), font());
}

void SoftwareVideoSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The picture of the new size, from the frame mpv shows now.
    if (m_frameValid && isVisible())
        renderFrame();
}

void SoftwareVideoSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    renderFrame();
}
