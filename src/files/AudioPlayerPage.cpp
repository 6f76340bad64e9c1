/*
 * Plays a chosen list of audio files on top of PlayerPage, with a panel holding a painted disc,
 * the track name, position and duration, a slider, a track list menu, a loop menu and previous,
 * play and next buttons. m_queue holds the current index into m_items. Skipping, picking a track
 * or finishing one moves that index, and then _changeMedia resets the timeline, redraws, emits
 * mediaChanged and opens the new URL with the choice's headers. _initAll connects the engine's
 * failure signals before it opens the first track. Layout is recomputed from units on each
 * layoutLayers call, stacking rows upward from the panel's bottom.
 */
#include "files/AudioPlayerPage.h"

#include "controls/FocusButton.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "controls/Theme.h"
#include "controls/Toast.h"
#include "player/ProgressSlider.h"
#include "tool/Units.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

// The disc of the music panel: a dark record with grooves, a blue label and a hole.
class Disc final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints inside the largest square centred in the widget. The six grooves run from 0.53 to
    // 0.93 of the radius (0.45 + i × 0.08). The label's radius is 0.18 of the side and the hole's
    // is 0.03.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int d = std::min(width(), height());
        // A zero-sized widget paints nothing.
        if (d <= 0)
            return;
        // For example, a 300×200 widget gives d = 200 and a square at x = 50, y = 0.
        const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
        const QPointF c = r.center();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1B, 0x1B, 0x1F));
        p.drawEllipse(r);
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 6; ++i) {
            p.setPen(QPen(QColor(255, 255, 255, 18), 1));
            const qreal rr = d / 2.0 * (0.45 + i * 0.08);
            p.drawEllipse(c, rr, rr);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::focusBlue);
        p.drawEllipse(c, d * 0.18, d * 0.18);
        p.setBrush(Theme::screenBackground);
        p.drawEllipse(c, d * 0.03, d * 0.03);
    }
};

// The label is used both as the shown text and as the accessible name.
FocusButton *menuButton(const QString &label, QWidget *parent)
{
    auto *b = new FocusButton(parent);
    b->setText(label);
    b->setAccessibleName(label);
    return b;
}

} // namespace

// The queue is built from the item count and the chosen index. All widgets are children of
// m_panel, which becomes a layer, and render() fills the name and times before anything plays.
AudioPlayerPage::AudioPlayerPage(const FileChoice &choice, QWidget *parent)
    : PlayerPage(MediaEngine::Tuning::Files, Content::Sound, parent)
    , m_items(choice.items)
    , m_headers(choice.headers)
    , m_queue(int(choice.items.size()), choice.index)
{
    setObjectName(QStringLiteral("AudioPlayerPage"));
    // A position past the duration the engine gives shows the bar at its start.
    setOverrun(SeekTimeline::Overrun::Start);

    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("musicPanel"));
    m_disc = new Disc(m_panel);
    m_name = new QLabel(m_panel);
    m_name->setObjectName(QStringLiteral("trackName"));
    m_name->setAlignment(Qt::AlignCenter);
    m_position = new QLabel(m_panel);
    m_position->setObjectName(QStringLiteral("positionText"));
    m_duration = new QLabel(m_panel);
    m_duration->setObjectName(QStringLiteral("durationText"));
    m_duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *l : {m_name, m_position, m_duration})
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_slider = new ProgressSlider(m_panel);
    m_slider->setObjectName(QStringLiteral("audioSlider"));
    m_slider->setColours(Theme::focusBlue, Qt::white);
    m_tracksButton = menuButton(tr("List", "tracks menu"), m_panel);
    m_tracksButton->setObjectName(QStringLiteral("tracksButton"));
    m_previous = new IconButton(Icons::skipPrevious, m_panel);
    m_previous->setObjectName(QStringLiteral("previousButton"));
    m_previous->setAccessibleName(tr("Previous"));
    m_play = new IconButton(Icons::pause, m_panel);
    m_play->setObjectName(QStringLiteral("playButton"));
    m_next = new IconButton(Icons::skipNext, m_panel);
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_next->setAccessibleName(tr("Next"));
    m_loopButton = menuButton(tr("Loop"), m_panel);
    m_loopButton->setObjectName(QStringLiteral("loopButton"));

    connect(m_previous, &QAbstractButton::clicked, this, &AudioPlayerPage::_skipPrevious);
    connect(m_next, &QAbstractButton::clicked, this, &AudioPlayerPage::_skipNext);
    connect(m_tracksButton, &QAbstractButton::clicked, this, &AudioPlayerPage::openTracksMenu);
    connect(m_loopButton, &QAbstractButton::clicked, this, &AudioPlayerPage::openLoopMenu);
    // The play button and the slider are handed to the base page's calls rather than connected
    // here like the other buttons.
    setPlayButton(m_play);
    connectProgressBar(m_slider);
    addLayer(m_panel);
    render();
}

AudioPlayerPage::~AudioPlayerPage() = default;

QWidget *AudioPlayerPage::initialFocus()
{
    return m_play;
}

QString AudioPlayerPage::trackName() const
{
    return m_name->text();
}

QStringList AudioPlayerPage::loopModes() const
{
    return {tr("List", "loop mode"), tr("Single", "loop mode")};
}

// Entries are numbered from 1, with "" where an item has no name, for example "1 Intro".
QStringList AudioPlayerPage::trackEntries() const
{
    QStringList entries;
    for (int i = 0; i < m_items.size(); ++i)
        entries << QString::number(i + 1) + u' ' + m_items.at(i).name.value_or(QString());
    return entries;
}

void AudioPlayerPage::_initAll()
{
    // The flag lets a later errorOccurred skip its own toast, so a sound-device failure is
    // announced once.
    connect(engine(), &MediaEngine::audioOutputFailed, this, [this] {
        m_noSoundOutput = true;
        Toast::show(noSoundOutputText());
    });
    connect(engine(), &MediaEngine::errorOccurred, this, [this](const QString &error) {
        // The queue is marked failed on every error, including one with empty text.
        m_queue.setFailed();
        // A missing sound device was named already; "error" would say less.
        if (!error.isEmpty() && !m_noSoundOutput)
            Toast::show(QStringLiteral("error"));
    });
    connectEngine();
    openCurrent();
    m_play->setFocus(Qt::OtherFocusReason);
}

// The next track opens only when the queue says completion moves on; otherwise the page stays on
// the finished track.
void AudioPlayerPage::onCompleted()
{
    if (m_queue.onCompleted())
        _changeMedia();
}

void AudioPlayerPage::openCurrent()
{
    // An empty list opens nothing, and an item without a URL opens "".
    if (!m_items.isEmpty())
        engine()->open(m_items.at(m_queue.index()).url.value_or(QString()), engineHeaders(m_headers), std::nullopt);
}

void AudioPlayerPage::_changeMedia()
{
    // Cleared so the new track can report a lost sound device again. The timeline is reset before
    // render() so the name and times show the new track's empty state, and mediaChanged fires
    // before the engine opens it.
    m_noSoundOutput = false;
    resetTimeline();
    render();
    emit mediaChanged();
    openCurrent();
}

void AudioPlayerPage::_skipNext()
{
    m_queue.next();
    _changeMedia();
}

void AudioPlayerPage::_skipPrevious()
{
    m_queue.previous();
    _changeMedia();
}

void AudioPlayerPage::_selectMedia(int index)
{
    m_queue.select(index);
    _changeMedia();
}

void AudioPlayerPage::openTracksMenu()
{
    // Picking the track already playing does nothing, so it is not restarted.
    showMenu(trackEntries(), m_queue.index(), [this](int i) {
        if (i != m_queue.index())
            _selectMedia(i);
    });
}

void AudioPlayerPage::openLoopMenu()
{
    // Menu index 0 is List and index 1 is Single, the same order as loopModes().
    showMenu(loopModes(), m_queue.loop() == AudioQueue::Loop::List ? 0 : 1, [this](int i) {
        m_queue.setLoop(i == 0 ? AudioQueue::Loop::List : AudioQueue::Loop::Single);
    });
}

void AudioPlayerPage::keyPressEvent(QKeyEvent *event)
{
    // Keys that mediaKeyPressed does not take go on to the base page.
    if (!mediaKeyPressed(event))
        PlayerPage::keyPressEvent(event);
}

void AudioPlayerPage::onMediaKey(MediaKeys::Action action)
{
    using A = MediaKeys::Action;
    // Stop closes the page by removing it from the Navigator; other actions are ignored here.
    if (action == A::Stop)
        Navigator::instance().remove(this);
    else if (action == A::Next)
        _skipNext();
    else if (action == A::Previous)
        _skipPrevious();
}

QString AudioPlayerPage::mediaTitle() const
{
    return m_items.isEmpty() ? QString() : m_items.at(m_queue.index()).name.value_or(QString());
}

void AudioPlayerPage::render()
{
    m_name->setText(m_items.isEmpty() ? QString() : m_items.at(m_queue.index()).name.value_or(QString()));
    renderTime();
}

void AudioPlayerPage::renderTime()
{
    m_position->setText(timeline().positionText());
    m_duration->setText(timeline().durationText());
    // While the user drags the slider its value is left alone, so the thumb is not pulled away
    // from the drag.
    if (!m_slider->dragging())
        m_slider->setValue(timeline().progress());
}

void AudioPlayerPage::layoutLayers(const QRect &area)
{
    m_panel->setGeometry(area);
    layoutPanel();
}

// Rows are placed upward from the bottom: buttons, then the slider row, then the name, and the
// disc fills what is left at the top. If each unit call returned its argument and the panel were
// 600 high, then bottom = 590, buttonsY = 554, sliderY = 528, nameY = 502, and the disc would be
// 482 high.
void AudioPlayerPage::layoutPanel()
{
    const auto &u = units();
    const QRect area = m_panel->rect();
    const int side = u.w(100);
    // The width is clamped to 0 when the panel is narrower than its two side margins.
    const int width = std::max(0, area.width() - 2 * side);
    const int gap = u.h(6);
    const int nameH = u.sp(20);
    const int rowH = u.sp(20);
    const int buttonsH = u.sp(36);
    const int bottom = area.height() - u.h(10);
    const int buttonsY = bottom - buttonsH;
    const int sliderY = buttonsY - gap - rowH;
    const int nameY = sliderY - gap - nameH;
    const int discTop = u.h(14);
    m_disc->setGeometry(side, discTop, width, std::max(0, nameY - gap - discTop));
    m_name->setFont(Theme::textFont(u.sp(12)));
    m_name->setGeometry(side, nameY, width, nameH);
    const QFont small = Theme::textFont(u.sp(10));
    m_position->setFont(small);
    m_duration->setFont(small);
    // Each time label is wide enough for "00:00:00" plus padding, and the slider takes the width
    // between the two labels.
    const int timeW = QFontMetrics(small).horizontalAdvance(QStringLiteral("00:00:00")) + u.w(4);
    m_position->setGeometry(side, sliderY, timeW, rowH);
    m_duration->setGeometry(side + width - timeW, sliderY, timeW, rowH);
    m_slider->setGeometry(side + timeW, sliderY + (rowH - u.sp(12)) / 2, std::max(0, width - 2 * timeW), u.sp(12));

    const QFont bold = Theme::textFont(u.sp(12), true);
    for (FocusButton *b : {m_tracksButton, m_loopButton})
        b->setFont(bold);
    const int menuW = u.w(50);
    const int menuH = u.sp(24);
    m_tracksButton->setGeometry(side, buttonsY + (buttonsH - menuH) / 2, menuW, menuH);
    // The two menu buttons sit at the left and right ends of the button row, centred vertically in
    // it.
    m_loopButton->setGeometry(side + width - menuW, buttonsY + (buttonsH - menuH) / 2, menuW, menuH);
    const int icon = buttonsH;
    const int centre = side + width / 2;
    m_previous->setGlyphPixelSize(u.sp(22));
    m_play->setGlyphPixelSize(u.sp(28));
    m_next->setGlyphPixelSize(u.sp(22));
    // Play is centred, and previous and next sit one gap plus one icon width to either side of it.
    m_play->setGeometry(centre - icon / 2, buttonsY, icon, icon);
    m_previous->setGeometry(centre - icon / 2 - u.w(10) - icon, buttonsY, icon, icon);
    m_next->setGeometry(centre + icon / 2 + u.w(10), buttonsY, icon, icon);
}
