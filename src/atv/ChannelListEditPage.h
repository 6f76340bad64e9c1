#pragma once

#include "controls/Page.h"
#include "models/MyChannelList.h"

class TextButton;
class TextFieldRow;

// Renames a channel-list source and closes returning it (a MyChannelList in the result).
class ChannelListEditPage final : public Page {
    Q_OBJECT
public:
    explicit ChannelListEditPage(const MyChannelList &source, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    TextFieldRow *nameRow() const { return m_name; }
    TextButton *saveButton() const { return m_save; }

private:
    void save();

    MyChannelList m_source;
    TextFieldRow *m_name;
    TextButton *m_save;
};
