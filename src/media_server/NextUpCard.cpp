/*
 * Builds a dark, rounded card with a picture on the left and, beside it, a countdown line above an
 * episode name. It never takes focus and starts hidden; its owner sets the episode and the seconds
 * and switches the active frame. The frame colour comes from a dynamic "active" property that the
 * style sheet matches.
 */
#include "media_server/NextUpCard.h"

#include "controls/Theme.h"
#include "media_server/DetailParts.h"
#include "tool/Units.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

NextUpCard::NextUpCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("nextUpCard"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#nextUpCard { background: rgba(0, 0, 0, 200); border-radius: 6px;"
                                 " border: 2px solid transparent; }"
                                 "#nextUpCard[active=\"true\"] { border-color: %1; }"
                                 "QLabel { color: white; background: transparent; border: none; }")
                      .arg(Theme::focusBlue.name()));
    m_picture = new DetailPicture(64, 36, QStringLiteral(":/assets/place_image.jpg"), this);
    m_countdown = new QLabel(this);
    m_countdown->setObjectName(QStringLiteral("nextUpCountdown"));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("nextUpName"));
    m_name->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    row->addWidget(m_picture, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->addStretch(1);
    texts->addWidget(m_countdown);
    texts->addWidget(m_name);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    applyUnits();
    hide();
}

void NextUpCard::applyUnits()
{
    const auto &u = units();
    m_countdown->setFont(Theme::textFont(u.sp(11), true));
    m_name->setFont(Theme::textFont(u.sp(9)));
    layout()->setContentsMargins(u.w(6), u.h(6), u.w(6), u.h(6));
    layout()->setSpacing(u.w(8));
}

void NextUpCard::setEpisode(const QString &name, const QUrl &picture, const QList<HttpRequest::Header> &headers)
{
    m_name->setText(name);
    m_picture->load(picture, headers);
}

void NextUpCard::setActive(bool active)
{
    // Returns when nothing changes; otherwise the style is unpolished and polished again, because
    // Qt style sheets do not re-evaluate a selector on a dynamic property such as [active="true"]
    // by themselves.
    if (property("active").toBool() == active)
        return;
    setProperty("active", active);
    style()->unpolish(this);
    style()->polish(this);
}

void NextUpCard::setSeconds(int seconds)
{
    m_seconds = seconds;
    // The label is rebuilt from the stored seconds, e.g. 5 gives "Next episode in 5 s".
    m_countdown->setText(countdownText());
}

QString NextUpCard::countdownText() const
{
    return tr("Next episode in %1 s").arg(m_seconds);
}

QString NextUpCard::nameText() const
{
    return m_name->text();
}
