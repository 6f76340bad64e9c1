/*
 * Lays out a label and a RemoteLineEdit side by side in a row with no margins, the field
 * stretching over the width the label leaves. Style sheets draw the underline and the focus ring;
 * setSearchLook swaps in a rounded frame and hides the label. Heights, the label width and fonts
 * come from units() and are reapplied on every Units::changed, so the row keeps its proportions
 * when the scale changes.
 */
#include "controls/TextFieldRow.h"

#include "controls/RemoteLineEdit.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TextFieldRow::TextFieldRow(const QString &label, const QString &hint, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    m_row = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_label = new QLabel(label, this);
    m_label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_field = new RemoteLineEdit(this);
    m_field->setPlaceholderText(hint);
    // A screen reader reads the field by its label.
    m_field->setAccessibleName(label);
    // With the field as its buddy, a mnemonic in the label moves focus to the field.
    m_label->setBuddy(m_field);
    // In the style sheet below, the borders and padding add up to the same insets in both states.
    // Unfocused: 6 px padding at the sides, 2 px above, and 1 px border plus 1 px padding below.
    // Focused: a 2 px border plus 4 px at the sides and 0 above and below.
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Focused, the underline becomes a white ring round the field, so the field that takes the
    // keys shows from across the room; the text stays where it was (same insets).
    m_field->setStyleSheet(QStringLiteral(
        "QLineEdit { color: white; background: transparent; border: none; border-bottom: 1px solid #BDBDBD;"
        " padding: 2px 6px 1px 6px; selection-background-color: #045CA7; }"
        "QLineEdit:focus { border: 2px solid white; border-radius: 4px; padding: 0px 4px; }"));
    row->addWidget(m_label);
    // A stretch of 1 gives the field all the width the fixed-width label leaves.
    row->addWidget(m_field, 1);
    connect(&units(), &Units::changed, this, &TextFieldRow::applyUnits);
    applyUnits();
}

QString TextFieldRow::text() const
{
    return m_field->text();
}

void TextFieldRow::setText(const QString &text)
{
    m_field->setText(text);
}

void TextFieldRow::insertBeforeField(QWidget *control)
{
    control->setParent(this);
    // Inserting at the field's current index puts the control just before the field, after the
    // label and after any control inserted earlier.
    m_row->insertWidget(m_row->indexOf(m_field), control);
}

void TextFieldRow::setSearchLook()
{
    m_label->hide();
    // Once the label is hidden, the hint becomes the name a screen reader reads.
    m_field->setAccessibleName(m_field->placeholderText());
    m_field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The insets match here too: a 1 px border with 10 px padding unfocused, and a 2 px border
    // with 9 px padding focused.
    m_field->setStyleSheet(QStringLiteral(
        "QLineEdit { color: white; background: rgba(255,255,255,20); border: 1px solid #BDBDBD; border-radius: 12px;"
        " padding: 1px 10px; selection-background-color: #045CA7; }"
        "QLineEdit:focus { border: 2px solid white; padding: 0px 9px; }"));
}

void TextFieldRow::applyUnits()
{
    const auto &u = units();
    // The row is 20 h high, the label 60 w wide, and both fonts 12 sp.
    setFixedHeight(u.h(20));
    m_label->setFixedWidth(u.w(60));
    m_label->setFont(Theme::textFont(u.sp(12)));
    QFont f = Theme::textFont(u.sp(12));
    m_field->setFont(f);
}
