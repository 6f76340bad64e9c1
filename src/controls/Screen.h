#pragma once

// The code generator of Qt reads this through the headers of Q_OBJECT classes and parses no
// concepts: it skips what only the compiler needs.
#ifndef Q_MOC_RUN
#include <concepts>
#include <type_traits>
#endif

class Page;

// A screen is declared by the feature that owns its page, as a struct in namespace Screen
// naming what the screen is opened with (Argument) and what it closes with (Result):
//
//     namespace Screen {
//     // WebdavAddPage: closes with the new server.
//     struct WebdavAdd : Declaration<NoArgument, ::NetworkFolder> {};
//     }
//
// The declaration lives in a light header of the feature (no page include), so that screens
// of other features and the home screen can open it; the application root binds it to a page
// (Navigator::registerScreen).
namespace Screen {

// What a screen opened without an argument takes.
struct NoArgument {
};

// What a screen that never closes with a result returns.
struct NoResult {
};

template <class A, class R>
struct Declaration {
    using Argument = A;
    using Result = R;
};

} // namespace Screen

#ifndef Q_MOC_RUN
template <class S>
concept ScreenDeclaration = requires {
    typename S::Argument;
    typename S::Result;
};

// The result a page closes with: its ScreenResult type when it declares one, else nothing.
// A page declares it next to its other members (using ScreenResult = NetworkFolder;).
template <class P>
struct PageResultOf {
    using type = Screen::NoResult;
};
template <class P>
    requires requires { typename P::ScreenResult; }
struct PageResultOf<P> {
    using type = typename P::ScreenResult;
};
template <class P>
using PageResult = typename PageResultOf<P>::type;

// The page class a maker returns for a screen's argument.
template <class Make, class S>
using MadePage = std::remove_pointer_t<std::invoke_result_t<const Make &, const typename S::Argument &>>;

// A maker of a screen's page: called with the screen's argument, it returns a new page of a
// class whose result is the screen's result.
template <class Make, class S>
concept ScreenMaker = ScreenDeclaration<S> && std::invocable<const Make &, const typename S::Argument &>
    && std::is_pointer_v<std::invoke_result_t<const Make &, const typename S::Argument &>>
    && std::derived_from<MadePage<Make, S>, Page> && std::same_as<PageResult<MadePage<Make, S>>, typename S::Result>;
#endif
