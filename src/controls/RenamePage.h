#pragma once

#include "controls/Page.h"

class TextButton;
class TextFieldRow;

// The rename form of saved sources: a title bar "Rename", a name row prefilled with the
// current name, and "Save". Save trims the name; an empty name is refused with "Name Can No
// Be Null", any other is handed to closeWith, which closes the page with its result.
class RenamePage : public Page {
    Q_OBJECT
public:
    RenamePage(const QString &name, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    TextFieldRow *nameRow() const { return m_name; }
    TextButton *saveButton() const { return m_save; }

protected:
    // Closes the page with its result for an accepted (trimmed, not empty) name.
    virtual void closeWith(const QString &name) = 0;

private:
    void save();

    TextFieldRow *m_name;
    TextButton *m_save;
};
