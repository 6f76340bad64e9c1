#pragma once

#include "controls/Page.h"

class TextButton;
class TextFieldRow;

// The rename form of saved sources: a title bar "Rename", a name row prefilled with the
// current name, and "Save". Save trims the name; an empty name is refused with "Name Can No
// Be Null", any other closes the page with the result that makeResult gives for it.
class RenamePage : public Page {
    Q_OBJECT
public:
    RenamePage(const QString &name, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    TextFieldRow *nameRow() const { return m_name; }
    TextButton *saveButton() const { return m_save; }

protected:
    // The page's result for an accepted (trimmed, not empty) name.
    virtual QVariant makeResult(const QString &name) const = 0;

private:
    void save();

    TextFieldRow *m_name;
    TextButton *m_save;
};
