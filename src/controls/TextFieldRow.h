#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// A labelled one-line text field: the label at the left, the field's text right-aligned,
// a grey hint while empty, a light grey underline that becomes a white ring while focused.
class TextFieldRow final : public QWidget {
    Q_OBJECT
public:
    TextFieldRow(const QString &label, const QString &hint, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QString text() const;
    void setText(const QString &text);
    // Places a control between the label and the field (a scheme chooser before an address).
    void insertBeforeField(QWidget *control);
    // A search field: no label, the text left-aligned in a rounded frame (white while focused),
    // read by its hint.
    void setSearchLook();

private:
    void applyUnits();
    QLabel *m_label;
    QLineEdit *m_field;
    class QHBoxLayout *m_row;
};
