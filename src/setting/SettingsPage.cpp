#include "setting/SettingsPage.h"

#include "controls/AppAboutDialog.h"
#include "controls/EnsureVisible.h"
#include "controls/Navigator.h"
#include "controls/ScrollColumn.h"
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
    m_column = new ScrollColumn(this);
    layout->addWidget(m_column, 1);

    m_privacy = new SettingCell(tr("Privacy"), [this] { openPrivacy(); }, m_column->content());
    m_privacy->setObjectName(QStringLiteral("privacyRow"));
    m_about = new SettingCell(tr("About"), [this] { showAbout(); }, m_column->content());
    m_about->setObjectName(QStringLiteral("aboutRow"));
    new EnsureVisible(m_privacy);
    new EnsureVisible(m_about);
    m_column->column()->addSpacing(units().h(10));
    m_column->column()->addWidget(m_privacy);
    m_column->column()->addWidget(m_about);
    m_column->column()->addStretch();
    connect(&units(), &Units::changed, this, &SettingsPage::applyUnits);
    applyUnits();
}

QWidget *SettingsPage::initialFocus()
{
    return m_privacy;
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

void SettingsPage::applyUnits()
{
    const auto &u = units();
    // No safe-area inset on the desktop: the left margin is 30 w.
    m_column->content()->layout()->setContentsMargins(u.w(30), 0, u.w(30), 0);
    if (auto *gap = m_column->column()->itemAt(0)->spacerItem())
        gap->changeSize(0, u.h(10), QSizePolicy::Minimum, QSizePolicy::Fixed);
}
