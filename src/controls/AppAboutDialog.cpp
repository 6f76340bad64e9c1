#include "controls/AppAboutDialog.h"

#include "tool/BuildSettings.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
QLabel *textLabel(const QString &text, int px, bool bold, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(Theme::textFont(px, bold));
    l->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.87); background: transparent;"));
    return l;
}
} // namespace

AppAboutDialog::AppAboutDialog(const QString &versionName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    const auto &u = units();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(u.w(12), u.h(10), u.w(12), 0);
    outer->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(u.w(5));
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    const int logoSize = u.h(36);
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/logo.png"))
                        .scaled(logoSize, logoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setFixedSize(logoSize, logoSize);
    head->addWidget(logo);
    auto *names = new QVBoxLayout;
    names->setSpacing(u.h(3));
    names->addStretch();
    names->addWidget(textLabel(QStringLiteral("Tarvix"), u.sp(13), true, this));
    m_version = textLabel(QStringLiteral("v") + versionName, u.sp(12), false, this);
    m_version->setObjectName(QStringLiteral("version"));
    names->addWidget(m_version);
    names->addStretch();
    head->addLayout(names);
    head->addStretch();
    outer->addLayout(head);
    outer->addSpacing(u.h(5));
    outer->addWidget(textLabel(QStringLiteral("Powerful Media Manager, Smart Player."), u.sp(12), false, this));
    outer->addWidget(textLabel(QStringLiteral("HomePage: ") + BuildSettings::instance().homePage + QLatin1Char('.'),
                               u.sp(12), false, this));
    outer->addSpacing(u.h(5));
    outer->addSpacing(u.h(5));
    setFocusPolicy(Qt::StrongFocus);
}

QString AppAboutDialog::versionText() const
{
    return m_version->text();
}

void AppAboutDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(rect(), 4, 4);
}
