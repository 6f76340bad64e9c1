#pragma once

#include <QWidget>

class QLabel;

// The about box: the logo, the program's name, "v" and the version name, the slogan and the
// home page, dark text on white.
class AppAboutDialog final : public QWidget {
    Q_OBJECT
public:
    AppAboutDialog(const QString &versionName, QWidget *parent = nullptr);

    QString versionText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_version;
};
