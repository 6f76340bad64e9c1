#pragma once

#include "controls/ServerFormRows.h"
#include "models/NetworkFolder.h"


// The form of a new WebDAV server: name, scheme and address, user name and password. Save
// normalises the address, tests the connection and closes with the new record.
class WebdavAddPage final : public ServerFormPage {
    Q_OBJECT
public:
    using ScreenResult = NetworkFolder;

    explicit WebdavAddPage(QWidget *parent = nullptr);


private:
    void save();

};
