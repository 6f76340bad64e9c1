#pragma once

#include "controls/Page.h"

class FocusList;
class TitleBar;

// The settings screen: a Video drawing row that chooses how video reaches the window from the
// next start on (Automatic, OpenGL, Software), the Skip intro, Skip recap and Skip credits
// rows that choose what a media-server video does in such a segment (Ask: offer a button, or
// Automatically), a Privacy row that opens the privacy statement
// in the system's browser and an About row that shows the about box.
class SettingsPage final : public Page {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    QWidget *initialFocus() override;

    // The privacy statement's address for the active language.
    static QString privacyUrl(bool chinese);

    // The row's value: the stored preference, and for Automatic the path in use now.
    static QString videoDrawingText();
    // A skip row's value: "Ask" or "Automatically" (row: skipIntroRow and the two after it).
    static QString skipText(int row);
    // The About row's value: where saved passwords are kept, when that is not the keyring.
    static QString aboutText();

private:
    void chooseVideoDrawing();
    void chooseSkip(int row);
    void openPrivacy();
    void showAbout();
    void onActivated(int index);

    static constexpr int videoDrawingRow = 0;
    static constexpr int skipIntroRow = 1;
    static constexpr int skipCreditsRow = 3;
    static constexpr int privacyRow = 4;
    static constexpr int aboutRow = 5;

    TitleBar *m_titleBar;
    FocusList *m_list;
};
