#pragma once

#include "controls/Page.h"
#include "models/MyChannelList.h"

#include <functional>

class TextButton;
class TextFieldRow;

// Creates a channel-list source from a URL or from a local m3u/txt file and closes returning
// it, after checking that it yields channels.
class ChannelListAddPage final : public Page {
    Q_OBJECT
public:
    using ScreenResult = MyChannelList;

    explicit ChannelListAddPage(QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    TextFieldRow *nameRow() const { return m_name; }
    TextFieldRow *urlRow() const { return m_url; }
    TextButton *doneButton() const { return m_done; }
    TextButton *fileButton() const { return m_file; }

    // Asks the user for one playlist file, starting in the documents folder; "" on cancel.
    // Replaceable for tests.
    static std::function<QString(QWidget *parent, const QString &startFolder)> &fileChooser();

    // Where the private copy of a chosen file goes: <documents>/m3ufiles/<uuid>[.<suffix>].
    static QString copyPathFor(const QString &documents, const QString &chosenPath, const QString &uuid);

private:
    // The trimmed name, or "" (after its toast) when there is none.
    QString checkedName() const;
    void addFromUrl();
    void addFromFile();
    void applyUnits();

    TextFieldRow *m_name;
    TextFieldRow *m_url;
    TextButton *m_done;
    TextButton *m_file;
};
