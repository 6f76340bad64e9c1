#pragma once

#include "controls/Page.h"
#include "controls/Screen.h"

class TextButton;
class TextFieldRow;

// The rename form of every saved source: a title bar "Rename", a name row prefilled with the
// current name, and "Save". Save trims the name; an empty name is refused with "Name Can No
// Be Null", any other closes the page with it (a QString) as the result. What the name
// belongs to, and storing it, is the opener's.
class RenamePage final : public Page {
    Q_OBJECT
public:
    using ScreenResult = QString;

    explicit RenamePage(const QString &name, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    TextFieldRow *nameRow() const { return m_name; }
    TextButton *saveButton() const { return m_save; }

private:
    void save();

    TextFieldRow *m_name;
    TextButton *m_save;
};

namespace Screen {
// RenamePage: opened with a source's name, closes with the new name.
struct Rename : Declaration<QString, QString> {};
} // namespace Screen
