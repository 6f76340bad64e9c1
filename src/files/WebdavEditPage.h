/*
 * Renames a saved source. The rename page starts with the source's current name, or an empty one
 * if it has none, and on close returns a copy of the record with only the name changed.
 */
#pragma once

#include "controls/Navigator.h"
#include "controls/RenamePage.h"
#include "models/NetworkFolder.h"

// Renames a saved source of any kind and closes returning it renamed.
class WebdavEditPage final : public RenamePage {
    Q_OBJECT
public:
    using ScreenResult = NetworkFolder;

    explicit WebdavEditPage(const NetworkFolder &record, QWidget *parent = nullptr)
        : RenamePage(record.name.value_or(QString()), parent)
        , m_record(record)
    {
        setObjectName(QStringLiteral("WebdavEditPage"));
    }

protected:
    void closeWith(const QString &name) override
    {
        // Every other field is copied from the record the page was opened with.
        NetworkFolder renamed = m_record;
        renamed.name = name;
        Navigator::instance().finish(this, renamed);
    }

private:
    NetworkFolder m_record;
};
