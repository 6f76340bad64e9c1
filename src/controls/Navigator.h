#pragma once

#include "controls/Overlay.h"
#include "controls/Screen.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

class Page;

// The stack of screens and overlays. Pushing places a page on top; popping removes the top
// page and hands a result to the opener's callback; replacing swaps the top page. Overlays
// (dialogs, menus) are layers of the same stack, so a page opened from an overlay lies above
// it. Everything from the topmost page upwards is shown; what lies below it is hidden.
// UI thread only.
class Navigator final : public QObject {
    Q_OBJECT
public:
    using ResultHandler = std::function<void(const QVariant &)>;

    static Navigator &instance();

    // The widget pages and overlays live in (the root window's content).
    void setHost(QWidget *host);
    QWidget *host() const { return m_host; }

    void push(Page *page, ResultHandler onResult = {});
    // Removes the top page (never the last one) with the overlays above it, and calls its
    // opener's handler with result before returning (an invalid QVariant means "nothing
    // returned"). The handler may pop its own page in turn, handing the result further down.
    void pop(const QVariant &result = {});
    // Removes the given page wherever it is (its handler gets nothing).
    void remove(Page *page);
    // Replaces the top page; the new page inherits nothing of the old one's opener.
    void replaceTop(Page *page);
    Page *top() const;
    int depth() const;
    QList<Page *> pages() const;

    Overlay *showOverlay(QWidget *content, const Overlay::Options &options);
    Overlay *topOverlay() const;
    void closeAllOverlays();

    // The focus scope keys move in: the top overlay, or the top page.
    QWidget *focusScope() const;
    // Gives the focus to the top layer's own default: the page's initial focus (else its
    // first focusable control, else the page), or the overlay's content.
    void focusDefault();

    // Makes the page of a screen (nullptr for a screen the program does not have yet);
    // installed by the application root.
    using ScreenFactory = std::function<Page *(Screen screen, const QVariant &argument)>;
    void setScreenFactory(ScreenFactory factory) { m_screenFactory = std::move(factory); }
    // Whether the program has a screen (controls that would lead to a missing one are not
    // offered); installed by the application root.
    void setScreenAvailability(std::function<bool(Screen)> available) { m_available = std::move(available); }
    bool canOpen(Screen screen) const { return m_available && m_available(screen); }
    // Pushes the page of a screen; false when no page was made.
    bool open(Screen screen, const QVariant &argument = {}, ResultHandler onResult = {});
    // Replaces the top page by the page of a screen.
    bool replaceTopWith(Screen screen, const QVariant &argument = {});
    void pushSettings() { open(Screen::Settings); }

    // Clears the stack (tests).
    void clear();

signals:
    void topChanged();

private:
    struct Entry {
        QPointer<QWidget> widget;
        bool isPage = true;
        ResultHandler onResult;
        // Where the focus was in this layer when another was placed above it.
        QPointer<QWidget> lastFocus;
    };
    void prune();
    void rememberFocus();
    void restack(bool focusTop);
    // preferRemembered: the control that had the focus when the layer was covered, else the
    // layer's own last focus child; otherwise, and when neither is usable, the default.
    void focusLayer(QWidget *layer, bool preferRemembered = true);
    void layoutAll();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<QWidget> m_host;
    QList<Entry> m_layers;
    ScreenFactory m_screenFactory;
    std::function<bool(Screen)> m_available;
};
