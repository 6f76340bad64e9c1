#pragma once

#include "controls/RenamePage.h"
#include "models/NetworkFolder.h"

// Renames a saved source of any kind and closes returning it (a NetworkFolder in the result).
class WebdavEditPage final : public RenamePage {
    Q_OBJECT
public:
    explicit WebdavEditPage(const NetworkFolder &record, QWidget *parent = nullptr)
        : RenamePage(record.name.value_or(QString()), parent)
        , m_record(record)
    {
        setObjectName(QStringLiteral("WebdavEditPage"));
    }

protected:
    QVariant makeResult(const QString &name) const override
    {
        NetworkFolder renamed = m_record;
        renamed.name = name;
        return QVariant::fromValue(renamed);
    }

private:
    NetworkFolder m_record;
};
