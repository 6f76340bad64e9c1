/*
 * Shows one folder's photos one page at a time and slides between pages. goTo sets the current
 * index, loads that photo and its neighbours into slots keyed by index, drops slots farther away
 * and animates m_offset from where the view is toward the new index. A slot either decodes a local
 * file, or fetches a remote one with the stored headers and then decodes the body. Decoding runs
 * on a two-thread pool and posts its result back to the UI thread. Each load carries a serial and
 * a shared superseded flag, so results meant for dropped or replaced slots are ignored. Painting
 * draws whichever pages m_offset overlaps.
 */
#include "files/PhotoSwiper.h"

#include "controls/Navigator.h"
#include "controls/Spinner.h"
#include "controls/Theme.h"
#include "controls/TitleBar.h"
#include "core/PhotoKeys.h"
#include "core/MediaKeys.h"
#include "tool/HttpClient.h"
#include "tool/Units.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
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

// The photo decoders: two, so that the photo shown and a neighbour decode at once, and a
// heavy one never holds up the rest of the program's workers.
QThreadPool *decoders()
{
    // The pool is made on first use and owned by the application object. The guarded pointer turns
    // null if that object deletes the pool, and a later call then builds a fresh one.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(2);
    }
    return pool;
}
} // namespace

// The start index is clamped into the list: index 7 of 5 photos becomes 4, and an empty list gives
// 0 because max(0, -1) is 0. m_offset starts equal to m_index, so the first goTo does not slide.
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
    // Paint, resize and mouse-release events of the view are handled in eventFilter.
    m_view->installEventFilter(this);
    column->addWidget(m_view, 1);
    // The spinner is a child of the view and is placed by renderSpinner.
    m_spinner = new Spinner(m_view);
    m_spinner->hide();

    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::InQuad);
    // While sliding, m_offset passes through fractional pages, for example 2.4, and each step
    // repaints.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toDouble();
        m_view->update();
    });
    // The offset snaps to m_index at the end, so the view rests exactly on a page. stop() does not
    // emit finished, so an interrupted slide leaves the offset where goTo restarts it.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        m_offset = m_index;
        m_view->update();
    });
}

// The flags are shared with the queued tasks, so setting them reaches tasks that outlive the
// slots.
PhotoSwiper::~PhotoSwiper()
{
    // Decodes not begun yet are dropped; one under way ends on its worker, unheard.
    for (const Slot &slot : std::as_const(m_slots))
        slot.superseded->store(true);
}

bool PhotoSwiper::loading(int index) const
{
    // An index without a slot, for example one already dropped, is reported as not loading.
    const auto it = m_slots.constFind(index);
    return it != m_slots.cend() && it->loading;
}

bool PhotoSwiper::loaded(int index) const
{
    // A failed slot keeps a null image, so it also counts as not loaded.
    return !image(index).isNull();
}

QImage PhotoSwiper::image(int index) const
{
    const auto it = m_slots.constFind(index);
    return it == m_slots.cend() ? QImage() : it->image;
}

QString PhotoSwiper::message(int index) const
{
    const auto it = m_slots.constFind(index);
    // A message comes only from a slot that has finished; a success maps to an empty message as
    // well.
    return it == m_slots.cend() || it->loading ? QString() : messageOf(it->failure);
}

QString PhotoSwiper::messageOf(Failure failure)
{
    QString reason;
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::Unreadable:
        reason = tr("The file is damaged or is not a picture");
        break;
    case Failure::TooLarge:
        reason = tr("The picture is too large to show");
        break;
    case Failure::NotFetched:
        reason = tr("It could not be fetched from the server");
        break;
    }
    // The two lines are joined by a newline, which paintPages splits into a large line and a
    // smaller one.
    return tr("This photo cannot be shown") + u'\n' + reason;
}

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
    // Focus is needed so that the arrow and media keys reach this page.
    setFocus(Qt::OtherFocusReason);
    // Here from equals index, so this only loads the first photos and shows the spinner, without a
    // slide.
    goTo(m_index);
}

void PhotoSwiper::goTo(int index)
{
    if (m_photos.isEmpty())
        return;
    // The index is not range-checked here; load ignores indexes outside the list, so only
    // neighbours that exist get slots.
    const int from = m_index;
    m_index = index;
    // The photo shown first, then its neighbours.
    load(index);
    for (int i = index - keptAround; i <= index + keptAround; ++i)
        load(i);
    // Dropping happens after loading, against the new m_index.
    dropFar();
    if (from != index) {
        // The slide restarts from the current offset. Going to 4 while sliding from 2 to 3 and at
        // 2.4 therefore runs from 2.4 to 4, with no jump.
        m_slide->stop();
        m_slide->setStartValue(m_offset);
        m_slide->setEndValue(double(index));
        m_slide->start();
    }
    // The spinner shows only while the current photo is still loading.
    renderSpinner();
    m_view->update();
}

void PhotoSwiper::load(int index)
{
    // An index that already has a slot is left alone, so a photo kept across moves is not fetched
    // or decoded again.
    if (index < 0 || index >= m_photos.size() || m_slots.contains(index))
        return;
    // A new slot starts as loading, with a fresh superseded flag of its own.
    Slot &slot = m_slots[index];
    slot.serial = ++m_serial;
    const QString location = m_photos.at(index);
    if (!isRemote(location)) {
        // For a local file, decode gets the path and no bytes.
        decode(index, location, {});
        return;
    }
    HttpRequest request = HttpRequest::get(QUrl(location));
    // Keys and values are converted to UTF-8 for each request.
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        request.withHeader(it.key().toUtf8(), it.value().toUtf8());
    // The answer finds its slot by index and serial; a slot that was dropped or reused for a later
    // load ignores it.
    slot.fetch = HttpClient::send(request, this, [this, index, serial = slot.serial](const HttpResult &result) {
        const auto it = m_slots.find(index);
        if (it == m_slots.end() || it->serial != serial)
            return;
        // The finished call handle is released before anything else is done.
        it->fetch = {};
        if (result.ok()) {
            // An empty path tells decode to read the fetched bytes.
            decode(index, {}, result.body);
            return;
        }
        // A failed fetch ends the loading state as NotFetched, so the page shows the server
        // message.
        it->loading = false;
        it->failure = Failure::NotFetched;
        renderSpinner();
        m_view->update();
    });
}

void PhotoSwiper::decode(int index, const QString &path, const QByteArray &bytes)
{
    // Callers make the slot first, so this lookup finds it. Its serial and flag are copied into
    // the task.
    const Slot &slot = m_slots[index];
    // The size is taken now, so the photo is decoded for the page as it is at the time of the
    // request.
    const QSize size = pageSize();
    // The result comes back to the UI thread, to this page if it is still there.
    decoders()->start([self = QPointer(this), index, serial = slot.serial, superseded = slot.superseded, path, bytes,
                       size] {
        // The flag is checked once, as the task starts; a decode already under way always runs to
        // the end.
        if (superseded->load())
            return;
        const PictureReader::Limits limits{.maxPixels = maxPixels, .maxDecodedBytes = maxDecodedBytes};
        // An empty path means the bytes came from a fetch. Either way the picture is fitted inside
        // the page size, within the two limits.
        PictureReader::Result result = path.isEmpty()
            ? PictureReader::readBytes(bytes, size, PictureReader::Fit::Inside, limits)
            : PictureReader::readFile(path, size, PictureReader::Fit::Inside, limits);
        // Queued through the application object, the result reaches the UI thread, and the guarded
        // pointer is tested there before the page is touched.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, index, serial, result = std::move(result)] {
                if (self)
                    self->decoded(index, serial, result);
            },
            Qt::QueuedConnection);
    });
}

void PhotoSwiper::decoded(int index, quint64 serial, const PictureReader::Result &result)
{
    const auto it = m_slots.find(index);
    // Left behind meanwhile: the slot is gone, or belongs to a later load.
    if (it == m_slots.end() || it->serial != serial)
        return;
    it->loading = false;
    it->image = result.image;
    // Of the reader's failures, only TooLarge is kept as it is; every other failure is shown as
    // Unreadable.
    it->failure = result.failure == PictureReader::Failure::None       ? Failure::None
                  : result.failure == PictureReader::Failure::TooLarge ? Failure::TooLarge
                                                                        : Failure::Unreadable;
    renderSpinner();
    m_view->update();
}

QSize PhotoSwiper::pageSize() const
{
    // Before the first layout the view has no size yet: the window's size serves.
    const QSize view = m_view->size().isEmpty() ? window()->size() : m_view->size();
    // The size is in device pixels: a view of 800×600 at a ratio of 2 gives 1600×1200.
    return view * devicePixelRatioF();
}

void PhotoSwiper::dropFar()
{
    // Only slots within keptAround of m_index survive: at index 5, slots 4, 5 and 6 stay and all
    // others are erased.
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        if (std::abs(it.key() - m_index) <= keptAround) {
            ++it;
            continue;
        }
        // Superseded: a fetch is aborted, a decode not begun never runs.
        it->fetch.cancel();
        it->superseded->store(true);
        // erase returns the next iterator, so no slot is skipped while erasing.
        it = m_slots.erase(it);
    }
}

void PhotoSwiper::renderSpinner()
{
    // The spinner is a square of twice the ring, centred on the view.
    const int ring = units().sp(20);
    const QRect area = m_view->rect();
    m_spinner->setGeometry(area.center().x() - ring, area.center().y() - ring, 2 * ring, 2 * ring);
    m_spinner->setVisible(loading(m_index));
}

void PhotoSwiper::paintPages(QWidget *view)
{
    QPainter p(view);
    p.fillRect(view->rect(), Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int w = view->width();
    const int h = view->height();
    // Painting covers the page under m_offset and the one after it. At an offset of 2.25 and a
    // width of 1000, page 2 starts at -250 and page 3 at 750. At a whole offset such as 3, page 4
    // would start at 1000 and is skipped.
    const int first = int(std::floor(m_offset));
    for (int i = first; i <= first + 1; ++i) {
        const int left = qRound((i - m_offset) * w);
        if (left >= w || left + w <= 0)
            continue;
        const QImage image = this->image(i);
        if (image.isNull()) {
            const QString text = message(i);
            // A slot that is still loading, or an index with no slot, paints nothing; the spinner
            // covers the loading case.
            if (text.isEmpty())
                continue;
            // Said in place, the reason smaller under it.
            const auto &u = units();
            const QStringList lines = text.split(u'\n');
            const int line = u.sp(22);
            p.setPen(Qt::white);
            p.setFont(Theme::textFont(u.sp(14)));
            // A missing line comes back from value() as an empty string, so a one-line text still
            // paints.
            p.drawText(QRect(left, h / 2 - line, w, line), Qt::AlignCenter, lines.value(0));
            p.setPen(Theme::grey);
            p.setFont(Theme::textFont(u.sp(11)));
            p.drawText(QRect(left, h / 2, w, line), Qt::AlignCenter, lines.value(1));
            continue;
        }
        // At its own size, or shrunk to fit the page.
        QSizeF size = image.size() / image.devicePixelRatio();
        if (size.width() > w || size.height() > h)
            size.scale(w, h, Qt::KeepAspectRatio);
        // The picture is centred in its own page, which starts at left.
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
    // Stop closes the viewer only on a real release, never on an auto-repeat.
    if (MediaKeys::actionOf(key) == MediaKeys::Action::Stop) {
        event->accept();
        if (!event->isAutoRepeat())
            Navigator::instance().remove(this);
        return;
    }
    // The target comes from PhotoKeys for the key, the current index and the count.
    const int target = PhotoKeys::target(key, m_index, count());
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down
        || key == Qt::Key_MediaNext || key == Qt::Key_MediaPrevious) {
        event->accept();
        // Repeats are ignored. A target equal to the current index, for example at either end,
        // neither slides nor reloads.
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
            // The view's paint is consumed, so nothing else paints it.
            return true;
        case QEvent::Resize:
            // On a resize the spinner is centred again, and the event still goes on to Page.
            renderSpinner();
            break;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const qreal x = mouse->position().x();
            if (mouse->button() == Qt::LeftButton) {
                // At a width of 900, a release before x 300 goes back and one after x 600 goes
                // forward; the middle third does nothing.
                if (x < m_view->width() / 3.0)
                    goTo(PhotoKeys::target(Qt::Key_Left, m_index, count()));
                else if (x > m_view->width() * 2 / 3.0)
                    goTo(PhotoKeys::target(Qt::Key_Right, m_index, count()));
            }
            // Every mouse release on the view is consumed, whatever the button.
            return true;
        }
        default:
            break;
        }
    }
    return Page::eventFilter(watched, event);
}
