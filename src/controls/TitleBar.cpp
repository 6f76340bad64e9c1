/*
 * Builds a frameless window's title bar in one row: the first button, the action widget or a blank
 * 60 w slot, the stretching title, and the pin, minimise, maximise and close buttons. render()
 * derives every glyph, accessible name and the elided title from the settings and the shared
 * TitleBarStateModel. It runs again on model changes, unit changes and resizes. The pin and
 * maximise handlers act on the window and write the model, whose changed signal reaches every bar
 * connected to it. The mouse handlers drag the window and toggle maximise on a double click.
 */
#include "controls/TitleBar.h"

#include "controls/IconButton.h"
#include "controls/Navigator.h"
#include "state/TitleBarStateModel.h"
#include "controls/Icons.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

TitleBar::TitleBar(Settings settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("titleBar"));
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(0);

    // showBack fixes the first button's glyph, object name and click action at construction; none
    // of these is revisited.
    m_first = new IconButton(m_settings.showBack ? Icons::arrowBack : Icons::settings, this);
    m_first->setObjectName(m_settings.showBack ? QStringLiteral("backButton") : QStringLiteral("settingsButton"));
    // Without showBack the button opens settings; with it, onBack runs when set, else the screen
    // is popped.
    connect(m_first, &QAbstractButton::clicked, this, [this] {
        if (!m_settings.showBack) {
            Navigator::instance().pushSettings();
        } else if (m_settings.onBack) {
            m_settings.onBack();
        } else {
            Navigator::instance().pop();
        }
    });
    m_row->addWidget(m_first);

    // Without an action, a blank widget holds the place; setParent makes the bar the owner of
    // either one.
    m_actionSlot = m_settings.action ? m_settings.action : new QWidget(this);
    m_actionSlot->setParent(this);
    m_row->addWidget(m_actionSlot);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("titleText"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // The Ignored horizontal policy lets the title shrink below its text width; render() elides
    // the text to the label's actual width instead.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_row->addWidget(m_title, 1);

    m_pin = new IconButton(Icons::lockOpen, this);
    m_pin->setObjectName(QStringLiteral("pinButton"));
    m_minimise = new IconButton(Icons::minimize, this);
    m_minimise->setObjectName(QStringLiteral("minimiseButton"));
    m_maximise = new IconButton(Icons::maximize, this);
    m_maximise->setObjectName(QStringLiteral("maximiseButton"));
    m_close = new IconButton(Icons::close, this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    for (auto *b : {m_pin, m_minimise, m_maximise, m_close})
        m_row->addWidget(b);

    connect(m_pin, &QAbstractButton::clicked, this, &TitleBar::onPin);
    connect(m_minimise, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(m_maximise, &QAbstractButton::clicked, this, &TitleBar::onMaximise);
    connect(m_close, &QAbstractButton::clicked, this, &TitleBar::onClose);

    // Every bar listens to the same model instance, so a state change written from one bar updates
    // the symbols of all of them.
    connect(&TitleBarStateModel::instance(), &TitleBarStateModel::changed, this, &TitleBar::render);
    connect(&units(), &Units::changed, this, &TitleBar::applyUnits);
    applyUnits();
    render();
}

void TitleBar::setTitle(const QString &title)
{
    m_settings.title = title;
    render();
}

void TitleBar::applyUnits()
{
    const auto &u = units();
    setFixedHeight(u.h(22));
    m_row->setContentsMargins(u.w(8), 0, u.w(8), 0);
    const int glyph = u.sp(12);
    for (auto *b : {m_first, m_pin, m_minimise, m_maximise, m_close}) {
        b->setGlyphPixelSize(glyph);
        // Buttons are 22 h high and as wide as the greater of 22 h and the glyph plus 8 w. With
        // h(22) at 20 px, a 24 px glyph and w(8) at 8 px, a button is 32 px wide.
        b->setFixedSize(qMax(u.h(22), glyph + u.w(8)), u.h(22));
    }
    // An action supplied by the caller keeps its own width.
    if (!m_settings.action)
        m_actionSlot->setFixedWidth(u.w(60));
    m_title->setFont(Theme::textFont(u.sp(13)));
    // A new font changes the width of the text, so the title is elided again.
    render();
}

void TitleBar::render()
{
    const auto &model = TitleBarStateModel::instance();
    // The bar hides in full screen and shows again when the model leaves full screen.
    if (m_settings.hideWhenFullScreen)
        setVisible(!model.isFullScreen());
    m_pin->setGlyph(model.isAlwaysOntop() ? Icons::lock : Icons::lockOpen);
    if (m_settings.showFullScreen)
        m_maximise->setGlyph(model.isFullScreen() ? Icons::fullscreenExit : Icons::fullscreen);
    else
        m_maximise->setGlyph(model.isMaxMized() ? Icons::restore : Icons::maximize);
    // Symbols without words: a screen reader reads these names and states.
    m_first->setAccessibleName(m_settings.showBack ? tr("Back") : tr("Settings"));
    m_pin->setAccessibleName(model.isAlwaysOntop() ? tr("Unpin from top") : tr("Keep on top"));
    m_minimise->setAccessibleName(tr("Minimise"));
    if (m_settings.showFullScreen)
        m_maximise->setAccessibleName(model.isFullScreen() ? tr("Leave full screen") : tr("Full screen"));
    else
        m_maximise->setAccessibleName(model.isMaxMized() ? tr("Restore") : tr("Maximise"));
    m_close->setAccessibleName(tr("Close"));
    const QFontMetrics fm(m_title->font());
    // Elision uses the label's width at this moment, which is why resizeEvent calls render(). A
    // label not yet laid out elides the title to almost nothing until the next resize.
    m_title->setText(fm.elidedText(m_settings.title, Qt::ElideRight, qMax(0, m_title->width())));
    // The tooltip always shows the full title, even when the label is elided.
    m_title->setToolTip(m_settings.title);
}

void TitleBar::onPin()
{
    auto &model = TitleBarStateModel::instance();
    // The current pin state is read from the model, not from the window's flags.
    const bool v = model.isAlwaysOntop();
    model.setIsAlwaysOntop(!v);
    // Without a native window handle yet, only the model changes.
    if (QWindow *w = window()->windowHandle())
        w->setFlag(Qt::WindowStaysOnTopHint, !v);
}

void TitleBar::onMaximise()
{
    auto &model = TitleBarStateModel::instance();
    QWidget *win = window();
    if (m_settings.showFullScreen) {
        // The window's real state decides which way to toggle. The model is updated only while
        // this bar is visible.
        const bool f = win->isFullScreen();
        if (f)
            win->showNormal();
        else
            win->showFullScreen();
        // The system title bar stays hidden: the window is frameless in every state.
        if (isVisible())
            model.setIsFullScreen(!f);
        return;
    }
    // Same toggle as above, between maximised and normal, also recorded in the model only while
    // the bar is visible.
    const bool m = win->isMaximized();
    if (m)
        win->showNormal();
    else
        win->showMaximized();
    if (isVisible())
        model.setIsMaxMized(!m);
}

void TitleBar::onClose()
{
    // A caller's onClose replaces closing the window entirely.
    if (m_settings.onClose)
        m_settings.onClose();
    else
        window()->close();
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Accepting the press keeps it from passing on to the widgets underneath.
    event->accept();
    QWindow *w = window()->windowHandle();
    // The window manager moves the window where it can; otherwise follow the mouse.
    if (w && w->startSystemMove())
        return;
    // For the manual drag, the offset from the frame's top-left corner to the pointer is kept so
    // the grab point stays under the mouse. A press at (500,300) with the frame at (400,280) keeps
    // an offset of (100,20).
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void TitleBar::mouseMoveEvent(QMouseEvent *event)
{
    // A maximised or full-screen window is not moved by a drag.
    if (m_dragging && !window()->isMaximized() && !window()->isFullScreen())
        window()->move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void TitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing the button ends the manual drag.
    m_dragging = false;
    event->accept();
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    // Clearing the flag stops a manual drag begun by the double click's first press.
    m_dragging = false;
    // The window's real state decides; the shared maximise flag is left as it is.
    QWidget *win = window();
    if (win->isMaximized())
        win->showNormal();
    else
        win->showMaximized();
}


// render() runs after the base handler so the title is elided to the new width.
void TitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    render();
}
