#pragma once

#include "controls/RenamePage.h"
#include "models/MyChannelList.h"

// Renames a channel-list source and closes returning it (a MyChannelList in the result).
class ChannelListEditPage final : public RenamePage {
    Q_OBJECT
public:
    explicit ChannelListEditPage(const MyChannelList &source, QWidget *parent = nullptr)
        : RenamePage(source.name, parent)
        , m_source(source)
    {
        setObjectName(QStringLiteral("ChannelListEditPage"));
    }

protected:
    QVariant makeResult(const QString &name) const override
    {
        MyChannelList renamed = m_source;
        renamed.name = name;
        return QVariant::fromValue(renamed);
    }

private:
    MyChannelList m_source;
};
