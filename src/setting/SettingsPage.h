#pragma once

#include "controls/Page.h"

class FocusList;
class TitleBar;

// The settings screen: a Privacy row that opens the privacy statement in the system's
// browser and an About row that shows the about box.
class SettingsPage final : public Page {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    QWidget *initialFocus() override;

    // The privacy statement's address for the active language.
    static QString privacyUrl(bool chinese);

private:
    void openPrivacy();
    void showAbout();
    void onActivated(int index);

    TitleBar *m_titleBar;
    FocusList *m_list;
};
