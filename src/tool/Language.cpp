#include "tool/Language.h"

#include "tool/Global.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace Language {

namespace {
bool g_chinese = false;

QTranslator &translator()
{
    static QTranslator *t = new QTranslator;
    return *t;
}
} // namespace

QString regionOf(const QString &localeName)
{
    QString name = localeName;
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QStringList parts = name.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    // The region is the first two-letter or three-digit part after the language
    // ("zh_Hans_CN" has a script in between).
    for (int i = 1; i < parts.size(); ++i) {
        const QString &p = parts.at(i);
        if ((p.size() == 2 && p.at(0).isLetter()) || (p.size() == 3 && p.at(0).isDigit()))
            return p.toUpper();
    }
    return {};
}

bool isChineseRegion(const QString &region)
{
    return region == QLatin1String("CN");
}

QString systemRegion()
{
#ifdef Q_OS_UNIX
    // The POSIX order for messages; QLocale drops regions it has no data for (en_CN).
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray v = qgetenv(var);
        if (!v.isEmpty())
            return regionOf(QString::fromLocal8Bit(v));
    }
    return {};
#else
    return QLocale::territoryToCode(QLocale::system().territory());
#endif
}

void resolve()
{
    setChinese(isChineseRegion(systemRegion()));
}

bool isChinese()
{
    return g_chinese;
}

void setChinese(bool chinese)
{
    g_chinese = chinese;
    QCoreApplication::removeTranslator(&translator());
    if (chinese) {
        Global::instance().countryCode = QStringLiteral("CN");
        if (translator().load(QStringLiteral(":/i18n/tarvix_zh_CN.qm")))
            QCoreApplication::installTranslator(&translator());
    } else {
        Global::instance().countryCode.reset();
    }
}

} // namespace Language
