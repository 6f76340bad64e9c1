/*
 * Renames an existing channel-list source through RenamePage's name entry and finishes the page
 * with the renamed source.
 */
#pragma once

#include "controls/Navigator.h"
#include "controls/RenamePage.h"
#include "models/MyChannelList.h"

// Renames a channel-list source and closes returning it renamed.
class ChannelListEditPage final : public RenamePage {
    Q_OBJECT
public:
    using ScreenResult = MyChannelList;

    explicit ChannelListEditPage(const MyChannelList &source, QWidget *parent = nullptr)
        : RenamePage(source.name, parent)
        , m_source(source)
    {
        setObjectName(QStringLiteral("ChannelListEditPage"));
    }

protected:
    void closeWith(const QString &name) override
    {
        // The whole source is copied first, so every field but the name survives the rename.
        MyChannelList renamed = m_source;
        renamed.name = name;
        Navigator::instance().finish(this, renamed);
    }

private:
    MyChannelList m_source;
};
