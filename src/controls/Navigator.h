#pragma once

#include "controls/Overlay.h"
#include "controls/Screen.h"

#include <QObject>
#include <QPointer>

#ifndef Q_MOC_RUN
#include <any>
#include <functional>
#include <optional>
#include <typeindex>
#include <unordered_map>
#endif

class Page;

// The stack of screens and overlays. Pushing places a page on top; popping removes the top
// page; finishing removes it and hands its result to the opener's callback; replacing swaps
// the top page. Overlays
// (dialogs, menus) are layers of the same stack, so a page opened from an overlay lies above
// it. Everything from the topmost page upwards is shown; what lies below it is hidden.
// UI thread only.
//
// Screens open by their declaration (see controls/Screen.h), never by constructing each
// other's pages; argument and result types are checked when compiling, at every end:
//   - the application root binds a declaration to a page:
//       nav.registerScreen<Screen::WebdavAdd>([](const Screen::NoArgument &) { return new WebdavAddPage; });
//     the page class returned must declare the screen's result (using ScreenResult = NetworkFolder;)
//     or, for a screen without one, none. A declaration without a maker is a screen the program
//     does not have yet: canOpen<S>() is false and open<S>() opens nothing.
//   - an opener opens it with its argument and, if it wants the result, a handler:
//       nav.open<Screen::WebdavAdd>([this](const NetworkFolder &server) { ... });
//       nav.open<Screen::LocalFolder>(BrowseFolder::root(source));
//   - the page closes itself with its result: nav.finish(this, record). Back (pop()) closes it
//     with nothing, and the opener's handler is not called.
class Navigator final : public QObject {
    Q_OBJECT
public:
    static Navigator &instance();

    // The widget pages and overlays live in (the root window's content).
    void setHost(QWidget *host);
    QWidget *host() const { return m_host; }

    // Places a page on top; nobody waits for its result.
    void push(Page *page);
    // Removes the top page (never the last one) with the overlays above it; its opener's
    // handler is not called.
    void pop();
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

#ifndef Q_MOC_RUN
    // The result handler of an opener of screen S.
    template <ScreenDeclaration S>
    using ResultHandler = std::function<void(const typename S::Result &)>;

    // Binds screen S to the maker of its page (the application root does this once per
    // screen); a second call replaces the maker.
    template <ScreenDeclaration S, class Make>
        requires ScreenMaker<Make, S>
    void registerScreen(Make make)
    {
        m_makers[std::type_index(typeid(S))] = [make = std::move(make)](const std::any &argument) -> Page * {
            const auto *typed = std::any_cast<typename S::Argument>(&argument);
            return typed ? make(*typed) : nullptr;
        };
    }
    // Whether the program has screen S (controls that would lead to a missing one are not
    // offered).
    template <ScreenDeclaration S>
    bool canOpen() const
    {
        return m_makers.contains(std::type_index(typeid(S)));
    }
    // Pushes the page of screen S; false when the program has no such screen. When the page
    // closes with a result (finish), onResult gets it before pop returns; it may close its own
    // page in turn, handing the result further down.
    template <ScreenDeclaration S>
    bool open(const typename S::Argument &argument, ResultHandler<S> onResult = {})
    {
        Page *page = make(std::type_index(typeid(S)), std::any(argument));
        if (!page)
            return false;
        place(page, erase<S>(std::move(onResult)));
        return true;
    }
    template <ScreenDeclaration S>
        requires std::same_as<typename S::Argument, Screen::NoArgument>
    bool open(ResultHandler<S> onResult = {})
    {
        return open<S>(Screen::NoArgument{}, std::move(onResult));
    }
    // Replaces the top page by the page of screen S (see replaceTop); false when the program
    // has no such screen.
    template <ScreenDeclaration S>
    bool replaceTopWith(const typename S::Argument &argument)
    {
        Page *page = make(std::type_index(typeid(S)), std::any(argument));
        if (page)
            replaceTop(page);
        return page != nullptr;
    }
    template <ScreenDeclaration S>
        requires std::same_as<typename S::Argument, Screen::NoArgument>
    bool replaceTopWith()
    {
        return replaceTopWith<S>(Screen::NoArgument{});
    }
    // Closes page, the top page, and hands result to its opener's handler; false (and
    // nothing closed) when page is not the top page.
    template <class P>
        requires std::derived_from<P, Page>
    bool finish(P *page, const PageResult<P> &result)
    {
        return finishTop(page, std::any(result));
    }

    // The screen the title bar's settings button opens; set by the application root.
    template <ScreenDeclaration S>
        requires std::same_as<typename S::Argument, Screen::NoArgument>
    void setSettingsScreen()
    {
        m_settingsScreen = std::type_index(typeid(S));
    }
#endif
    void pushSettings();

    // Clears the stack (tests).
    void clear();

signals:
    void topChanged();

private:
    using ErasedHandler = std::function<void(const std::any &result)>;
    using ErasedMaker = std::function<Page *(const std::any &argument)>;

#ifndef Q_MOC_RUN
    template <ScreenDeclaration S>
    static ErasedHandler erase(ResultHandler<S> onResult)
    {
        if (!onResult)
            return {};
        return [onResult = std::move(onResult)](const std::any &result) {
            // Only a page of the screen closes with a result (finish), of the screen's type.
            Q_ASSERT(!result.has_value() || std::any_cast<typename S::Result>(&result));
            if (const auto *typed = std::any_cast<typename S::Result>(&result))
                onResult(*typed);
        };
    }
#endif

    struct Entry {
        QPointer<QWidget> widget;
        bool isPage = true;
        ErasedHandler onResult;
        // Where the focus was in this layer when another was placed above it.
        QPointer<QWidget> lastFocus;
    };
    Page *make(std::type_index screen, const std::any &argument) const;
    void place(Page *page, ErasedHandler onResult);
    void popTop(const std::any &result);
    bool finishTop(Page *page, const std::any &result);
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
    std::unordered_map<std::type_index, ErasedMaker> m_makers;
    std::optional<std::type_index> m_settingsScreen;
};
