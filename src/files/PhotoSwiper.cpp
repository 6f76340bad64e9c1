#include "files/PhotoSwiper.h"

#include "controls/Navigator.h"
#include "controls/Spinner.h"
#include "controls/TitleBar.h"
#include "core/PhotoKeys.h"
#include "core/MediaKeys.h"
#include "tool/HttpClient.h"
#include "tool/Units.h"

#include <QBuffer>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {
// Photos kept on each side of the one shown.
constexpr int keptAround = 1;

bool isRemote(const QString &location)
{
    return location.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || location.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Decodes a photo no larger than it can be shown: a large JPEG decodes scaled down, which
// is faster and keeps memory small.
QImage readImage(QImageReader &reader, const QSize &page)
{
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid() && page.isValid() && !page.isEmpty()
        && (size.width() > page.width() || size.height() > page.height())) {
        // Orientation may swap the sides: fit the larger side to the larger page side.
        const int side = std::max(page.width(), page.height());
        size.scale(side, side, Qt::KeepAspectRatio);
        reader.setScaledSize(size);
    }
    return reader.read();
}
} // namespace

PhotoSwiper::PhotoSwiper(const FileChoice &choice, QWidget *parent)
    : Page(parent)
    , m_photos(choice.photos)
    , m_headers(choice.headers)
    , m_index(std::clamp(choice.index, 0, std::max(0, int(choice.photos.size()) - 1)))
    , m_offset(m_index)
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("PhotoSwiper"));
    setFocusPolicy(Qt::StrongFocus);
    setBackground(Qt::black);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar({.title = QString(), .showBack = true}, this);
    column->addWidget(m_titleBar);
    m_view = new QWidget(this);
    m_view->setObjectName(QStringLiteral("photoPages"));
    m_view->installEventFilter(this);
    column->addWidget(m_view, 1);
    m_spinner = new Spinner(m_view);
    m_spinner->hide();

    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::InQuad);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toDouble();
        m_view->update();
    });
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        m_offset = m_index;
        m_view->update();
    });
}

PhotoSwiper::~PhotoSwiper() = default;

bool PhotoSwiper::spinnerShown() const
{
    return !m_spinner->isHidden();
}

bool PhotoSwiper::sliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void PhotoSwiper::_initAll()
{
    setFocus(Qt::OtherFocusReason);
    goTo(m_index);
}

void PhotoSwiper::goTo(int index)
{
    if (m_photos.isEmpty())
        return;
    const int from = m_index;
    m_index = index;
    for (int i = index - keptAround; i <= index + keptAround; ++i)
        load(i);
    dropFar();
    if (from != index) {
        m_slide->stop();
        m_slide->setStartValue(m_offset);
        m_slide->setEndValue(double(index));
        m_slide->start();
    }
    renderSpinner();
    m_view->update();
}

void PhotoSwiper::load(int index)
{
    if (index < 0 || index >= m_photos.size() || m_images.contains(index) || m_loading.contains(index))
        return;
    const QString location = m_photos.at(index);
    if (!isRemote(location)) {
        QImageReader reader(location);
        m_images.insert(index, readImage(reader, pageSize()));
        return;
    }
    m_loading.insert(index);
    HttpRequest request = HttpRequest::get(QUrl(location));
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        request.withHeader(it.key().toUtf8(), it.value().toUtf8());
    HttpClient::send(request, this, [this, index](const HttpResult &result) {
        m_loading.remove(index);
        // Moved far away meanwhile: not worth keeping.
        if (std::abs(index - m_index) > keptAround) {
            renderSpinner();
            return;
        }
        QImage image;
        if (result.ok()) {
            QBuffer buffer;
            buffer.setData(result.body);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            image = readImage(reader, pageSize());
        }
        m_images.insert(index, image);
        renderSpinner();
        m_view->update();
    });
}

QSize PhotoSwiper::pageSize() const
{
    // Before the first layout the view has no size yet: the window's size serves.
    const QSize view = m_view->size().isEmpty() ? window()->size() : m_view->size();
    return view * devicePixelRatioF();
}

void PhotoSwiper::dropFar()
{
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (std::abs(it.key() - m_index) > keptAround)
            it = m_images.erase(it);
        else
            ++it;
    }
}

void PhotoSwiper::renderSpinner()
{
    const int ring = units().sp(20);
    const QRect area = m_view->rect();
    m_spinner->setGeometry(area.center().x() - ring, area.center().y() - ring, 2 * ring, 2 * ring);
    m_spinner->setVisible(m_loading.contains(m_index));
}

void PhotoSwiper::paintPages(QWidget *view)
{
    QPainter p(view);
    p.fillRect(view->rect(), Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int w = view->width();
    const int h = view->height();
    const int first = int(std::floor(m_offset));
    for (int i = first; i <= first + 1; ++i) {
        const QImage image = m_images.value(i);
        if (image.isNull())
            continue;
        const int left = qRound((i - m_offset) * w);
        if (left >= w || left + w <= 0)
            continue;
        // At its own size, or shrunk to fit the page.
        QSizeF size = image.size() / image.devicePixelRatio();
        if (size.width() > w || size.height() > h)
            size.scale(w, h, Qt::KeepAspectRatio);
        const QRectF target(left + (w - size.width()) / 2, (h - size.height()) / 2, size.width(), size.height());
        p.drawImage(target, image);
    }
}

void PhotoSwiper::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_MediaNext:
    case Qt::Key_MediaPrevious:
    case Qt::Key_MediaStop:
        // The photos move on release; presses and repeats stop here.
        event->accept();
        return;
    default:
        Page::keyPressEvent(event);
    }
}

void PhotoSwiper::keyReleaseEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (MediaKeys::actionOf(key) == MediaKeys::Action::Stop) {
        event->accept();
        if (!event->isAutoRepeat())
            Navigator::instance().remove(this);
        return;
    }
    const int target = PhotoKeys::target(key, m_index, count());
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down
        || key == Qt::Key_MediaNext || key == Qt::Key_MediaPrevious) {
        event->accept();
        if (!event->isAutoRepeat() && target != m_index)
            goTo(target);
        return;
    }
    Page::keyReleaseEvent(event);
}

bool PhotoSwiper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::Paint:
            paintPages(m_view);
            return true;
        case QEvent::Resize:
            renderSpinner();
            break;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const qreal x = mouse->position().x();
            if (mouse->button() == Qt::LeftButton) {
                if (x < m_view->width() / 3.0)
                    goTo(PhotoKeys::target(Qt::Key_Left, m_index, count()));
                else if (x > m_view->width() * 2 / 3.0)
                    goTo(PhotoKeys::target(Qt::Key_Right, m_index, count()));
            }
            return true;
        }
        default:
            break;
        }
    }
    return Page::eventFilter(watched, event);
}
