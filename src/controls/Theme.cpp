#include "controls/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>

namespace Theme {

namespace {
QString g_iconFamily;
}

void apply()
{
    if (g_iconFamily.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        if (id >= 0) {
            const auto families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                g_iconFamily = families.first();
        }
    }
    QPalette p;
    p.setColor(QPalette::Window, shade400);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, shade400);
    p.setColor(QPalette::AlternateBase, shade300);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, shade300);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, shade200);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, grey);
    p.setColor(QPalette::ToolTipBase, shade400);
    p.setColor(QPalette::ToolTipText, Qt::white);
    qApp->setPalette(p);
    QFont base(QStringLiteral("Noto Sans"));
    base.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    qApp->setFont(base);
}

QString iconFontFamily()
{
    return g_iconFamily;
}

QFont iconFont(int pixelSize)
{
    QFont f(g_iconFamily);
    f.setPixelSize(qMax(1, pixelSize));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont textFont(int pixelSize, bool bold)
{
    QFont f = qApp ? qApp->font() : QFont();
    f.setPixelSize(qMax(1, pixelSize));
    f.setBold(bold);
    return f;
}

QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

} // namespace Theme
