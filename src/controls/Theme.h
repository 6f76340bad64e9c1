#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The dark blue theme and the shared colours of the screens.
namespace Theme {

// Palette shades of the blue swatch.
inline const QColor shade50{0xFF36A0FA};
inline const QColor shade100{0xFF067BDE};
inline const QColor shade200{0xFF045CA7};
inline const QColor shade300{0xFF033662};
inline const QColor shade400{0xFF022544};
inline const QColor shade500{0xFF011526};
inline const QColor shade600{0xFF000508};

// Screen background and tile background.
inline const QColor screenBackground{0xFF133656};
inline const QColor tileBackground{0xFF1A476F};
// "Blue" of focused and hovered controls.
inline const QColor focusBlue{0xFF2196F3};
inline const QColor red{0xFFF44336};
inline const QColor grey{0xFF9E9E9E};
// Thin separator lines and text-field underlines.
inline const QColor lineGrey{0xFFBDBDBD};
// Text of a selection shown in another column.
inline const QColor lightBlue{0xFF53AAF2};

// Installs the palette, fonts and base style sheet on the application.
void apply();

// The embedded icon font's family ("" until apply() has loaded it).
QString iconFontFamily();
QFont iconFont(int pixelSize);
QFont textFont(int pixelSize, bool bold = false);

QString rgba(const QColor &c);

} // namespace Theme
