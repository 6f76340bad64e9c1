/*
 * Builds the about box as a column: a header row with the logo beside the stacked name and
 * version, a spacer, the slogan and home-page lines, and a closing spacer. The constructor fixes
 * only the structure. Fonts, margins, spacings, the scaled logo and the spacer heights are all set
 * in the callback handed to units().apply, in design units through u.w, u.h and u.sp. paintEvent
 * fills the widget as a white rounded rectangle, which shows through the labels' transparent
 * backgrounds. versionText reads the version back from its label.
 */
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
// The text is black at 87% opacity and the background is transparent, so each label sits on the
// white shape that paintEvent draws.
QLabel *textLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.87); background: transparent;"));
    return l;
}
} // namespace

AppAboutDialog::AppAboutDialog(const QString &versionName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);

    auto *head = new QHBoxLayout;
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    head->addWidget(logo);
    auto *names = new QVBoxLayout;
    names->addStretch();
    auto *title = textLabel(QStringLiteral("Tarvix"), this);
    names->addWidget(title);
    // The label is kept as a member so that versionText can return the shown string, e.g. "v1.2"
    // for a versionName of "1.2".
    m_version = textLabel(QStringLiteral("v") + versionName, this);
    m_version->setObjectName(QStringLiteral("version"));
    names->addWidget(m_version);
    names->addStretch();
    head->addLayout(names);
    head->addStretch();
    outer->addLayout(head);
    // The spacers start at zero size and get their heights in the units callback; the pointers are
    // kept so that changeSize can reach them there.
    auto *gapAbove = new QSpacerItem(0, 0);
    outer->addSpacerItem(gapAbove);
    const QList<QLabel *> lines{
        textLabel(QStringLiteral("Powerful Media Manager, Smart Player."), this),
        textLabel(QStringLiteral("HomePage: ") + BuildSettings::instance().homePage + QLatin1Char('.'), this)};
    for (QLabel *line : lines)
        outer->addWidget(line);
    auto *gapBelow = new QSpacerItem(0, 0);
    outer->addSpacerItem(gapBelow);
    // The box has no buttons of its own, so it takes the focus itself from the Tab key or a click.
    setFocusPolicy(Qt::StrongFocus);

    // The callback captures the layouts, labels, spacers and line list by pointer, so it can
    // resize every one of them after the constructor has returned.
    units().apply(this, [=, this] {
        const auto &u = units();
        outer->setContentsMargins(u.w(12), u.h(10), u.w(12), 0);
        head->setSpacing(u.w(5));
        names->setSpacing(u.h(3));
        const int logoSize = u.h(36);
        // The pixmap is scaled to fit a logoSize square, keeping its aspect ratio. The fixed size
        // stops the label from growing past that square.
        logo->setPixmap(QPixmap(QStringLiteral(":/assets/logo.png"))
                            .scaled(logoSize, logoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        logo->setFixedSize(logoSize, logoSize);
        title->setFont(Theme::textFont(u.sp(13), true));
        m_version->setFont(Theme::textFont(u.sp(12)));
        for (QLabel *line : lines)
            line->setFont(Theme::textFont(u.sp(12)));
        gapAbove->changeSize(0, u.h(5), QSizePolicy::Minimum, QSizePolicy::Fixed);
        gapBelow->changeSize(0, u.h(10), QSizePolicy::Minimum, QSizePolicy::Fixed);
        // changeSize alone does not relayout, so the layout is invalidated; adjustSize then fits
        // the widget to the new size hint.
        outer->invalidate();
        adjustSize();
    });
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
    // The corner radius of 4 pixels is not converted through the units.
    p.drawRoundedRect(rect(), 4, 4);
}
