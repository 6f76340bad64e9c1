/*
 * Builds the rename form as a scrolling column under a title bar with a back arrow, and closes the
 * page through the navigator with the trimmed name as its result. Return in the field only moves
 * the focus to Save, so every save goes through the button's click.
 */
#include "controls/RenamePage.h"

#include "controls/Navigator.h"
#include "controls/ScrollColumn.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "tool/Units.h"

#include <QLineEdit>
#include <QVBoxLayout>

RenamePage::RenamePage(const QString &name, QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("RenamePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TitleBar({.title = tr("Rename"), .showBack = true}, this));
    auto *scroll = new ScrollColumn(this);
    layout->addWidget(scroll, 1);
    m_name = new TextFieldRow(tr("Name"), tr("Nullable"), scroll->content());
    m_name->setObjectName(QStringLiteral("nameRow"));
    m_name->setText(name);
    m_save = new TextButton(tr("Save"), scroll->content());
    m_save->setObjectName(QStringLiteral("saveButton"));
    units().apply(this, [this] {
        m_save->setFixedHeight(units().h(20));
        m_save->setTextPixelSize(units().sp(12));
    });
    scroll->addGap(20);
    scroll->column()->addWidget(m_name);
    scroll->addGap(5);
    scroll->column()->addWidget(m_save);
    scroll->column()->addStretch();
    scroll->setSideMargins(60);
    connect(m_save, &QAbstractButton::clicked, this, &RenamePage::save);
    // Return does not save by itself: it hands the focus to Save, and Select there saves.
    connect(m_name->field(), &QLineEdit::returnPressed, this, [this] { m_save->setFocus(); });
}

// The page opens with the name field itself focused, not the row around it.
QWidget *RenamePage::initialFocus()
{
    return m_name->field();
}

void RenamePage::save()
{
    // Trimming turns a name of spaces into an empty one, e.g. "   " fails here while "  Den  " is
    // finished as "Den"; a refused name leaves the page open.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        Toast::show(tr("Name Can No Be Null"));
        return;
    }
    Navigator::instance().finish(this, name);
}
