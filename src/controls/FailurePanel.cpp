/*
 * Builds a hidden column of centred white title and reason labels and a Retry button, set between
 * stretches. showFailure fills in the reason, clears m_retried and shows the panel. Pressing Retry
 * sets m_retried and emits retryRequested. focusOnRetry combines that flag with the enclosing Page
 * to decide whether the focus still counts as Retry's after leaving the button. Sizes come from
 * applyUnits, which setCompact also reruns.
 */
#include "controls/FailurePanel.h"

#include "controls/Page.h"
#include "controls/TextButton.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

FailurePanel::FailurePanel(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("failurePanel"));
    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("failureTitle"));
    m_reason = new QLabel(this);
    m_reason->setObjectName(QStringLiteral("failureReason"));
    m_reason->setWordWrap(true);
    for (QLabel *label : {m_title, m_reason}) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    }
    m_retry = new TextButton(tr("Retry"), this);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setAccessibleName(tr("Retry"));
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        m_retried = true;
        emit retryRequested();
    });
    layout->addStretch();
    layout->addWidget(m_title);
    layout->addWidget(m_reason);
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    layout->addStretch();
    // The panel starts hidden; only showFailure shows it, and reason() returns "" while it is
    // hidden.
    hide();
    units().apply(this, [this] { applyUnits(); });
}

QString FailurePanel::loadingFailed()
{
    return tr("Loading failed");
}

void FailurePanel::applyUnits()
{
    const auto &u = units();
    m_title->setFont(Theme::textFont(u.sp(14), true));
    m_reason->setFont(Theme::textFont(u.sp(10)));
    // A compact panel halves the gap between its rows, from 8 to 4 design units.
    layout()->setSpacing(u.h(m_compact ? 4 : 8));
    m_retry->setTextPixelSize(u.sp(12));
    m_retry->setFixedSize(u.w(90), u.h(20));
}

void FailurePanel::setCompact(bool compact)
{
    m_compact = compact;
    // The title is hidden when the panel is compact or the title is empty. Leaving compact mode
    // shows the title again only if it has text.
    m_title->setVisible(!compact && !m_title->text().isEmpty());
    applyUnits();
}

void FailurePanel::showFailure(const QString &reason, bool takeFocus)
{
    m_reason->setText(reason);
    // Clearing the flag keeps a Retry press from an earlier failure from counting toward
    // focusOnRetry for this one.
    m_retried = false;
    show();
    if (takeFocus)
        m_retry->setFocus(Qt::OtherFocusReason);
}

QString FailurePanel::reason() const
{
    return isHidden() ? QString() : m_reason->text();
}

bool FailurePanel::focusOnRetry() const
{
    if (isHidden())
        return false;
    if (m_retry->hasFocus())
        return true;
    // Finds the nearest ancestor that is a Page; without one, only Retry holding the focus itself
    // counts.
    const QWidget *page = parentWidget();
    while (page && !qobject_cast<const Page *>(page))
        page = page->parentWidget();
    const QWidget *focus = QApplication::focusWidget();
    // After a Retry press, the focus still counts as Retry's while no widget has it or it sits
    // outside the enclosing Page.
    return m_retried && page && !(focus && page->isAncestorOf(focus));
}

QString FailurePanel::title() const
{
    return m_title->text();
}
