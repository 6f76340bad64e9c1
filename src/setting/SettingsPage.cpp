/*
 * Builds the settings screen as a vertical FocusList of six SettingCell rows, made on demand by a
 * cell factory and addressed by the row constants. Activation dispatches by index to a ChoiceMenu
 * for the video drawing and skip rows, the system browser for Privacy, or an overlay for About.
 * Choices are written to the shared settings store, and each row's value is read back from it
 * through the same static text function, so a changed cell is refreshed by calling that function
 * again. The About row is also refreshed whenever SourceSecrets emits placeKnown.
 */
#include "setting/SettingsPage.h"

#include "controls/AppAboutDialog.h"
#include "controls/FocusList.h"
#include "controls/Navigator.h"
#include "controls/TitleBar.h"
#include "core/MediaSegments.h"
#include "core/SourceSecrets.h"
#include "setting/SettingCell.h"
#include "player/ChoiceMenu.h"
#include "player/VideoDrawing.h"
#include "tool/BuildSettings.h"
#include "tool/Global.h"
#include "tool/StoreKeys.h"
#include "tool/Language.h"
#include "tool/PackageInfo.h"
#include "controls/Toast.h"
#include "tool/Units.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Maps a skip row offset to Intro, Recap or Credits; an offset outside 0..2 is clamped, so -1
// gives Intro and 5 gives Credits.
MediaSegments::Kind skipKind(int index)
{
    static const MediaSegments::Kind kinds[] = {MediaSegments::Kind::Intro, MediaSegments::Kind::Recap,
                                                MediaSegments::Kind::Credits};
    return kinds[std::clamp(index, 0, 2)];
}

// With no store, or no text under the key, choiceOf receives an empty string.
MediaSegments::Choice storedSkip(MediaSegments::Kind kind)
{
    const auto &store = Global::instance().pref;
    return MediaSegments::choiceOf(store ? store->text(MediaSegments::skipChoiceKey(kind)).value_or(QString()) : QString());
}

} // namespace

SettingsPage::SettingsPage(QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("SettingsPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar({.title = tr("Settings"), .showBack = true}, this);
    layout->addWidget(m_titleBar);
    m_list = new FocusList(FocusList::Flow::Vertical, this);
    m_list->setObjectName(QStringLiteral("settingsList"));
    layout->addWidget(m_list, 1);
    // Rows 1 through 3 are skip rows; any other index that is not the drawing row becomes Privacy
    // if it equals privacyRow, otherwise About.
    m_list->setCellFactory([](int index) {
        if (index == videoDrawingRow) {
            auto *cell = new SettingCell(tr("Video drawing"));
            cell->setObjectName(QStringLiteral("videoDrawingRow"));
            cell->setValue(videoDrawingText());
            return cell;
        }
        if (index >= skipIntroRow && index <= skipCreditsRow) {
            static const char *const names[] = {"skipIntroRow", "skipRecapRow", "skipCreditsRow"};
            auto *cell = new SettingCell(MediaSegments::skipLabel(skipKind(index - skipIntroRow)));
            // Object names use the same offset as skipKind: row 2 gives offset 1, so Recap and
            // "skipRecapRow".
            cell->setObjectName(QString::fromLatin1(names[index - skipIntroRow]));
            cell->setValue(skipText(index));
            return cell;
        }
        auto *cell = new SettingCell(index == privacyRow ? tr("Privacy") : tr("About"));
        cell->setObjectName(index == privacyRow ? QStringLiteral("privacyRow") : QStringLiteral("aboutRow"));
        if (index != privacyRow)
            cell->setValue(aboutText());
        return cell;
    });
    m_list->setCellSize([] { return QSize(0, SettingCell::rowHeight()); });
    // No safe-area inset on the desktop: the left margin is 30 w.
    m_list->setContentMargins([] {
        const auto &u = units();
        return QMargins(u.w(30), u.h(10), u.w(30), 0);
    });
    // aboutRow + 1 gives six rows, indexes 0 through 5, with row 0 current at start.
    m_list->reset(aboutRow + 1);
    m_list->setCurrentIndex(0, false);
    connect(m_list, &FocusList::activated, this, &SettingsPage::onActivated);
    // Only an About cell that already exists is updated here; one made later reads aboutText
    // itself in the factory.
    connect(&SourceSecrets::instance(), &SourceSecrets::placeKnown, this, [this] {
        if (auto *cell = qobject_cast<SettingCell *>(m_list->cellAt(aboutRow)))
            cell->setValue(aboutText());
    });
}

QString SettingsPage::aboutText()
{
    // Without the desktop's keyring, saved passwords stay sealed in the settings store.
    return SourceSecrets::instance().keptInOwnStore() ? tr("Passwords are kept in Tarvix's own store") : QString();
}

// Focus goes to the current row's cell, asked for through ensureCell rather than cellAt.
QWidget *SettingsPage::initialFocus()
{
    return m_list->ensureCell(m_list->currentIndex());
}

// Every index past the skip rows other than privacyRow shows the about box.
void SettingsPage::onActivated(int index)
{
    if (index == videoDrawingRow)
        chooseVideoDrawing();
    else if (index >= skipIntroRow && index <= skipCreditsRow)
        chooseSkip(index);
    else if (index == privacyRow)
        openPrivacy();
    else
        showAbout();
}

namespace {

VideoDrawing::Preference storedPreference()
{
    const auto &store = Global::instance().pref;
    return VideoDrawing::preferenceFromText(store ? store->text(StoreKeys::videoDrawing).value_or(QString()) : QString());
}

QString pathText(VideoDrawing::Path path)
{
    return path == VideoDrawing::Path::OpenGL ? QStringLiteral("OpenGL") : SettingsPage::tr("Software");
}

} // namespace

// A fixed preference shows its path name; Automatic shows the path VideoDrawing::current reports,
// e.g. "Automatic (OpenGL)".
QString SettingsPage::videoDrawingText()
{
    switch (storedPreference()) {
    case VideoDrawing::Preference::OpenGL: return pathText(VideoDrawing::Path::OpenGL);
    case VideoDrawing::Preference::Software: return pathText(VideoDrawing::Path::Software);
    case VideoDrawing::Preference::Automatic: break;
    }
    return tr("Automatic (%1)").arg(pathText(VideoDrawing::current()));
}

void SettingsPage::chooseVideoDrawing()
{
    using VideoDrawing::Preference;
    static const Preference order[] = {Preference::Automatic, Preference::OpenGL, Preference::Software};
    const QStringList entries{tr("Automatic"), pathText(VideoDrawing::Path::OpenGL),
                              pathText(VideoDrawing::Path::Software)};
    // Position of the stored preference in order, which lines up with entries: Software gives 2.
    const int current = int(std::find(std::begin(order), std::end(order), storedPreference()) - std::begin(order));
    // The menu's callback can run after the page is gone; the QPointer makes it return instead of
    // using a deleted page.
    QPointer<SettingsPage> self(this);
    ChoiceMenu::show(entries, current, [self, current](int index) {
        // Choosing the entry already stored, or an index outside order, writes nothing and shows
        // no toast.
        if (!self || index == current || index < 0 || index >= 3)
            return;
        if (const auto &store = Global::instance().pref)
            store->setText(StoreKeys::videoDrawing, VideoDrawing::preferenceText(order[index]));
        if (auto *cell = qobject_cast<SettingCell *>(self->m_list->ensureCell(videoDrawingRow)))
            cell->setValue(videoDrawingText());
        // The stored preference only takes effect at the next start, while the row already shows
        // the new choice.
        Toast::show(tr("Video drawing changes when Tarvix starts next"));
    });
}

QString SettingsPage::skipText(int row)
{
    // Skip reads as "Automatically"; every other stored choice, including none, reads as "Ask".
    return storedSkip(skipKind(row - skipIntroRow)) == MediaSegments::Choice::Skip ? tr("Automatically") : tr("Ask");
}

void SettingsPage::chooseSkip(int row)
{
    using MediaSegments::Choice;
    const MediaSegments::Kind kind = skipKind(row - skipIntroRow);
    // Menu entry 0 is Ask and 1 is Automatically, so current mirrors the row's text.
    const int current = storedSkip(kind) == Choice::Skip ? 1 : 0;
    QPointer<SettingsPage> self(this);
    ChoiceMenu::show({tr("Ask"), tr("Automatically")}, current, [self, current, kind, row](int index) {
        if (!self || index == current || index < 0 || index > 1)
            return;
        if (const auto &store = Global::instance().pref)
            store->setText(MediaSegments::skipChoiceKey(kind), MediaSegments::choiceText(index ? Choice::Skip : Choice::Ask));
        if (auto *cell = qobject_cast<SettingCell *>(self->m_list->ensureCell(row)))
            cell->setValue(skipText(row));
    });
}

QString SettingsPage::privacyUrl(bool chinese)
{
    // The build's home page followed by the Chinese or English page name.
    return BuildSettings::instance().homePage
        + (chinese ? QStringLiteral("/privacy-cn.html") : QStringLiteral("/privacy-en.html"));
}

void SettingsPage::openPrivacy()
{
    // If the system cannot open the address, a short toast is shown instead.
    if (!QDesktopServices::openUrl(QUrl(privacyUrl(Language::isChinese()))))
        Toast::show(QStringLiteral("error"));
}

void SettingsPage::showAbout()
{
    // Shown as a dismissible, centred overlay over a black barrier with alpha 138 of 255.
    auto *dialog = new AppAboutDialog(getPackageVersion());
    Navigator::instance().showOverlay(dialog, {.dismissible = true, .centred = true, .barrier = QColor(0, 0, 0, 138)});
}
