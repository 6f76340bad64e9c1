#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Records the addresses handed to the system browser, in place of it:
//   QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
