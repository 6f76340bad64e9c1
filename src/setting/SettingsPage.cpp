#include "setting/SettingsPage.h"

#include "controls/AppAboutDialog.h"
#include "controls/FocusList.h"
#include "controls/Navigator.h"
#include "controls/TitleBar.h"
#include "setting/SettingCell.h"
#include "tool/BuildSettings.h"
#include "tool/Language.h"
#include "tool/PackageInfo.h"
#include "controls/Toast.h"
#include "tool/Units.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>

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
    m_list->setCellFactory([](int index) {
        auto *cell = new SettingCell(index == 0 ? tr("Privacy") : tr("About"));
        cell->setObjectName(index == 0 ? QStringLiteral("privacyRow") : QStringLiteral("aboutRow"));
        return cell;
    });
    m_list->setCellSize([] { return QSize(0, SettingCell::rowHeight()); });
    // No safe-area inset on the desktop: the left margin is 30 w.
    m_list->setContentMargins([] {
        const auto &u = units();
        return QMargins(u.w(30), u.h(10), u.w(30), 0);
    });
    m_list->reset(2);
    m_list->setCurrentIndex(0, false);
    connect(m_list, &FocusList::activated, this, &SettingsPage::onActivated);
}

QWidget *SettingsPage::initialFocus()
{
    return m_list->ensureCell(m_list->currentIndex());
}

void SettingsPage::onActivated(int index)
{
    if (index == 0)
        openPrivacy();
    else
        showAbout();
}

QString SettingsPage::privacyUrl(bool chinese)
{
    return BuildSettings::instance().homePage
        + (chinese ? QStringLiteral("/privacy-cn.html") : QStringLiteral("/privacy-en.html"));
}

void SettingsPage::openPrivacy()
{
    if (!QDesktopServices::openUrl(QUrl(privacyUrl(Language::isChinese()))))
        Toast::show(QStringLiteral("error"));
}

void SettingsPage::showAbout()
{
    auto *dialog = new AppAboutDialog(getPackageVersion());
    Navigator::instance().showOverlay(dialog, {.dismissible = true, .centred = true, .barrier = QColor(0, 0, 0, 138)});
}
