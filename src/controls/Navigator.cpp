/*
 * Keeps one list of layers, pages and overlays alike, each with its widget, whether it is a page,
 * an optional result handler and the control it last focused, every widget sized to the host's
 * rect. place, showOverlay, popTop, remove and replaceTop edit that list and then call restack,
 * which hides what lies below the topmost page, shows and raises the rest in list order and may
 * move the focus to the top layer. prune drops entries whose widgets were deleted before most
 * reads. A filter on the host lays the layers out again on resize, and one on the whole
 * application moves the focus when a focused widget inside the host is hidden. setHost must run
 * before anything is placed.
 */
#include "controls/Navigator.h"

#include "controls/FocusNavigation.h"
#include "controls/LoadingTokens.h"
#include "controls/Page.h"

#include <QApplication>

#include <QEvent>

Navigator &Navigator::instance()
{
    // Created on first call and never deleted.
    static Navigator *n = new Navigator;
    return *n;
}

void Navigator::setHost(QWidget *host)
{
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    if (m_host)
        m_host->installEventFilter(this);
    // Hiding the focused control must never leave the keys without a receiver.
    static bool watching = false;
    // The static flag keeps the application-wide filter to one installation, however often the
    // host changes; that filter is what sees the Hide events of every widget.
    if (!watching && qApp) {
        watching = true;
        qApp->installEventFilter(this);
    }
}

bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        layoutAll();
    // Acts only when the hidden widget holds the focus or contains it, lies inside the host, and
    // some layer is open.
    if (event->type() == QEvent::Hide && m_host && watched->isWidgetType()) {
        auto *hidden = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        // Before the toolkit passes the focus on to some neighbour, it goes to the page's
        // own default, as a remote user expects.
        if (focus && (focus == hidden || hidden->isAncestorOf(focus)) && m_host->isAncestorOf(hidden)
            && !m_layers.isEmpty()) {
            if (hidden == m_layers.last().widget) {
                // An overlay closing: the focus goes back where it was below, before the
                // toolkit hands it to whatever follows in the chain.
                if (!m_layers.last().isPage && m_layers.size() > 1)
                    focusLayer(m_layers.at(m_layers.size() - 2).widget);
            } else if (hidden->parentWidget() == m_host) {
                // A layer covered or removed: the top layer's focus, where the user left it.
                focusLayer(m_layers.last().widget);
            } else {
                focusDefault();
            }
        }
    }
    // Nothing is ever filtered out: the navigator only watches events.
    return QObject::eventFilter(watched, event);
}

void Navigator::layoutAll()
{
    if (!m_host)
        return;
    for (const auto &e : std::as_const(m_layers)) {
        if (e.widget)
            e.widget->setGeometry(m_host->rect());
    }
}

void Navigator::prune()
{
    // Entries hold QPointers, so a widget deleted elsewhere leaves a null entry; dropping them
    // keeps depth(), top() and the indices used by restack in step.
    m_layers.removeIf([](const Entry &e) { return e.widget.isNull(); });
}

void Navigator::rememberFocus()
{
    prune();
    if (m_layers.isEmpty())
        return;
    Entry &top = m_layers.last();
    QWidget *focus = QApplication::focusWidget();
    // Only a focus inside the top layer is stored; a focus elsewhere leaves the layer's earlier
    // lastFocus in place.
    if (focus && top.widget && top.widget->isAncestorOf(focus))
        top.lastFocus = focus;
}

void Navigator::push(Page *page)
{
    place(page, {});
}

void Navigator::place(Page *page, ErasedHandler onResult)
{
    Q_ASSERT(m_host);
    // The focus is stored before the new entry is appended, so it lands on the layer about to be
    // covered.
    rememberFocus();
    page->setParent(m_host);
    page->setGeometry(m_host->rect());
    m_layers.append({page, true, std::move(onResult)});
    restack(true);
}

void Navigator::pop()
{
    popTop(std::any());
}

bool Navigator::finishTop(Page *page, const std::any &result)
{
    prune();
    // A page that is not on top, or the only page left, is refused, so the stack always keeps one
    // page.
    if (!page || page != top() || depth() <= 1)
        return false;
    popTop(result);
    return true;
}

void Navigator::popTop(const std::any &result)
{
    prune();
    if (depth() <= 1)
        return;
    for (qsizetype i = m_layers.size() - 1; i >= 0; --i) {
        if (!m_layers.at(i).isPage)
            continue;
        // Overlays opened over the page (its menu, its dialogs) go with it.
        const auto above = m_layers.mid(i + 1);
        // The list is cut before any widget is hidden, so the Hide events this raises reach
        // eventFilter with the shortened stack already in place.
        m_layers.resize(i + 1);
        for (const auto &o : above) {
            if (o.widget) {
                o.widget->hide();
                o.widget->deleteLater();
            }
        }
        Entry entry = m_layers.takeAt(i);
        entry.widget->hide();
        entry.widget->deleteLater();
        restack(true);
        // Taken after restack but before the handler runs, so comparing it with top() afterwards
        // tells whether the handler changed the stack.
        Page *shown = top();
        // The handler runs from the entry already taken out of the list, so it may push or finish
        // pages itself.
        if (entry.onResult)
            entry.onResult(result);
        // A handler that closed or opened pages itself leaves the reshowing to that change.
        if (shown && shown == top() && shown->initialised())
            shown->_reshown();
        return;
    }
}

void Navigator::remove(Page *page)
{
    prune();
    // The top page goes through pop, which also closes its overlays and moves the focus; when it
    // is the only page, pop leaves it in place.
    if (page == top()) {
        pop();
        return;
    }
    for (qsizetype i = 0; i < m_layers.size(); ++i) {
        if (m_layers.at(i).widget == page) {
            m_layers.removeAt(i);
            page->hide();
            page->deleteLater();
            // A covered page changes nothing that is shown, so the focus stays where it is.
            restack(false);
            return;
        }
    }
}

void Navigator::replaceTop(Page *page)
{
    prune();
    // Only the topmost page entry is replaced, in place: overlays above it stay above the new
    // page. With no page at all, the new one is pushed instead.
    for (qsizetype i = m_layers.size() - 1; i >= 0; --i) {
        if (!m_layers.at(i).isPage)
            continue;
        QWidget *old = m_layers.at(i).widget;
        old->hide();
        old->deleteLater();
        page->setParent(m_host);
        page->setGeometry(m_host->rect());
        // The new entry starts with no handler and no remembered focus.
        m_layers[i] = {page, true, {}};
        restack(true);
        return;
    }
    push(page);
}

Page *Navigator::top() const
{
    for (auto it = m_layers.crbegin(); it != m_layers.crend(); ++it) {
        if (it->isPage && it->widget)
            return static_cast<Page *>(it->widget.data());
    }
    return nullptr;
}

int Navigator::depth() const
{
    int n = 0;
    for (const auto &e : m_layers)
        n += (e.isPage && e.widget) ? 1 : 0;
    return n;
}

QList<Page *> Navigator::pages() const
{
    QList<Page *> list;
    for (const auto &e : m_layers) {
        if (e.isPage && e.widget)
            list << static_cast<Page *>(e.widget.data());
    }
    return list;
}

void Navigator::restack(bool focusTop)
{
    prune();
    // Index of the topmost page; with no page it stays 0 and every layer is shown. Example: [page
    // A, overlay M, page B, overlay D] gives 2, so A and M are hidden while B then D are shown and
    // raised, leaving D on top.
    qsizetype firstShown = 0;
    for (qsizetype i = m_layers.size() - 1; i >= 0; --i) {
        if (m_layers.at(i).isPage) {
            firstShown = i;
            break;
        }
    }
    // prune has just run, so every w here is non-null.
    for (qsizetype i = 0; i < m_layers.size(); ++i) {
        QWidget *w = m_layers.at(i).widget;
        if (i < firstShown) {
            w->hide();
        } else {
            w->show();
            w->raise();
        }
    }
    if (focusTop && !m_layers.isEmpty())
        focusLayer(m_layers.last().widget);
    // A page that starts loading as it is shown raised its overlay before the page itself
    // was raised: the spinner goes back on top and keeps the keys.
    if (LoadingTokens *loading = LoadingTokens::current())
        loading->keepOnTop();
    emit topChanged();
}

void Navigator::focusDefault()
{
    if (!m_layers.isEmpty())
        focusLayer(m_layers.last().widget, false);
}

void Navigator::focusLayer(QWidget *layer, bool preferRemembered)
{
    if (!layer)
        return;
    // A control being hidden is not visible to its layer any more, though its own flag lags.
    const auto usable = [layer](QWidget *w) {
        return w && (w == layer || (layer->isAncestorOf(w) && w->isVisibleTo(layer)));
    };
    QWidget *remembered = nullptr;
    if (preferRemembered) {
        // The whole list is scanned, so if a widget appears twice, its last entry's lastFocus
        // wins.
        for (const auto &e : std::as_const(m_layers)) {
            if (e.widget == layer)
                remembered = e.lastFocus;
        }
    }
    // A stored focus that is the layer itself is passed over, so a page with controls gives the
    // focus to one of them.
    if (usable(remembered) && remembered != layer && remembered->isEnabled()) {
        remembered->setFocus(Qt::OtherFocusReason);
        return;
    }
    // For a page the order is: the stored control, the page's own last focus child (only when
    // preferRemembered), initialFocus(), the first focusable control, and finally the page itself;
    // initialFocus() returning the page is kept as it is.
    if (auto *page = qobject_cast<Page *>(layer)) {
        QWidget *f = preferRemembered ? page->focusWidget() : nullptr;
        if (!usable(f))
            f = page->initialFocus();
        if (!usable(f) && f != page) {
            const auto all = FocusNavigation::focusables(page);
            f = all.isEmpty() ? nullptr : all.first();
        }
        if (f)
            f->setFocus(Qt::OtherFocusReason);
        else
            page->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An overlay falls back to its content; a layer of neither type gets no focus.
    if (auto *overlay = qobject_cast<Overlay *>(layer)) {
        QWidget *f = preferRemembered ? overlay->focusWidget() : nullptr;
        if (!usable(f))
            f = overlay->content();
        f->setFocus(Qt::OtherFocusReason);
    }
}

Overlay *Navigator::showOverlay(QWidget *content, const Overlay::Options &options)
{
    Q_ASSERT(m_host);
    rememberFocus();
    auto *overlay = new Overlay(content, options, m_host);
    m_layers.append({overlay, false, {}});
    // Refocuses only when the closed overlay was the top layer, so closing a covered one leaves
    // the focus where the user has it.
    connect(overlay, &Overlay::closed, this, [this, overlay] {
        const bool wasTop = !m_layers.isEmpty() && m_layers.last().widget == overlay;
        m_layers.removeIf([overlay](const Entry &e) { return e.widget == overlay; });
        restack(false);
        if (wasTop && !m_layers.isEmpty())
            focusLayer(m_layers.last().widget);
    });
    // Here the overlay's content is not given the focus by restack.
    restack(false);
    return overlay;
}

Overlay *Navigator::topOverlay() const
{
    if (!m_layers.isEmpty() && !m_layers.last().isPage && m_layers.last().widget)
        return static_cast<Overlay *>(m_layers.last().widget.data());
    return nullptr;
}

void Navigator::closeAllOverlays()
{
    // Iterates over a copy because close() emits closed, whose handler removes entries from
    // m_layers.
    const auto layers = m_layers;
    for (const auto &e : layers) {
        if (!e.isPage && e.widget)
            static_cast<Overlay *>(e.widget.data())->close();
    }
}

QWidget *Navigator::focusScope() const
{
    if (m_layers.isEmpty())
        return nullptr;
    return m_layers.last().widget;
}

Page *Navigator::make(std::type_index screen, const std::any &argument) const
{
    const auto maker = m_makers.find(screen);
    // An unregistered screen gives null, as does an argument of the wrong type, for which the
    // stored maker returns null.
    return maker == m_makers.end() ? nullptr : maker->second(argument);
}

void Navigator::pushSettings()
{
    if (!m_settingsScreen)
        return;
    if (Page *page = make(*m_settingsScreen, std::any(Screen::NoArgument{})))
        push(page);
}

void Navigator::clear()
{
    // The list is emptied first, so the Hide events raised below find no layers and eventFilter
    // moves no focus; no restack runs and topChanged is not emitted.
    const auto layers = m_layers;
    m_layers.clear();
    for (const auto &e : layers) {
        if (e.widget) {
            e.widget->hide();
            e.widget->deleteLater();
        }
    }
}
