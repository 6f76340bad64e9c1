#include "controls/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QResource>

namespace Theme {

namespace {
QString g_iconFamily;

// Adds a font of the resources where it lies (the resources keep fonts uncompressed).
int addResourceFont(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return -1;
    return QFontDatabase::addApplicationFontFromData(
        resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
            : resource.uncompressedData());
}
} // namespace

void apply()
{
    if (g_iconFamily.isEmpty()) {
        // The shipped fonts are added once the system's fonts are known: added before, a system
        // font of the same family is taken instead (the icons as a compressed web font, unpacked
        // at every start). The text font travels too: without it Latin text falls to the large
        // Chinese font, whose loading costs the first screen several milliseconds.
        QFontDatabase::families();
        addResourceFont(QStringLiteral(":/fonts/NotoSans-Regular.ttf"));
        addResourceFont(QStringLiteral(":/fonts/NotoSans-Bold.ttf"));
        const int id = addResourceFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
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
    // Emoji in names (folders, channels, titles) come from the colour emoji font, never as
    // empty boxes; it goes last so that digits, "#" and "*" keep the text font.
    base.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Noto Color Emoji")});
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
