/*
 * Names code points of the embedded icon font as QChar constants, each written as a single glyph
 * by code that draws with that font.
 */
#pragma once

#include <QChar>

// Code points of the embedded Material Design icon font.
namespace Icons {
// inline constexpr gives one definition shared by every file that includes this header, usable
// wherever a constant expression is required.
inline constexpr QChar settings{0xe8b8};
inline constexpr QChar arrowBack{0xe5c4};
inline constexpr QChar arrowForward{0xe5e1};
inline constexpr QChar lock{0xe897};
inline constexpr QChar lockOpen{0xe898};
inline constexpr QChar minimize{0xe15b};
inline constexpr QChar maximize{0xe3c6};
inline constexpr QChar restore{0xe3e0};
inline constexpr QChar fullscreen{0xe5d0};
inline constexpr QChar fullscreenExit{0xe5d1};
inline constexpr QChar close{0xe5cd};
inline constexpr QChar tv{0xe333};
inline constexpr QChar movie{0xe02c};
inline constexpr QChar musicVideo{0xe063};
inline constexpr QChar add{0xe145};
inline constexpr QChar playArrow{0xe037};
inline constexpr QChar folder{0xe2c7};
inline constexpr QChar document{0xe24d};
inline constexpr QChar repeat{0xe040};
inline constexpr QChar pause{0xe034};
inline constexpr QChar doubleArrowLeft{0xeac3};
inline constexpr QChar doubleArrowRight{0xeac9};
inline constexpr QChar skipNext{0xe044};
inline constexpr QChar skipPrevious{0xe045};
inline constexpr QChar queueMusic{0xe03d};
inline constexpr QChar repeatOne{0xe041};
inline constexpr QChar search{0xe8b6};
inline constexpr QChar sort{0xe164};
inline constexpr QChar favorite{0xe87d};
inline constexpr QChar check{0xe5ca};
} // namespace Icons
