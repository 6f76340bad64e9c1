#include "atv/TvSettingPage.h"

#include "core/ChannelListStore.h"
#include "core/PlaylistFile.h"
#include "atv/PlaylistLoader.h"
#include "core/PlaylistParser.h"
#include "controls/NameRow.h"
#include "controls/DialogBox.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/Navigator.h"
#include "controls/TitleBar.h"
#include "models/EventBus.h"
#include "tool/Global.h"
#include "controls/Icons.h"
#include "tool/Language.h"
#include "tool/StoreKeys.h"
#include "controls/Toast.h"
#include "tool/Units.h"

#include <QVBoxLayout>

TvSettingPage::TvSettingPage(TvSourcesOrigin origin, QWidget *parent)
    : Page(parent)
    , m_origin(origin)
{
    setObjectName(QStringLiteral("TvSettingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar({.title = tr("TV"), .showBack = true}, this);
    layout->addWidget(m_titleBar);
    m_list = new FocusList(FocusList::Flow::Vertical, this);
    m_list->setObjectName(QStringLiteral("sourceList"));
    layout->addWidget(m_list, 1);

    // The add control scrolls with the rows, above them.
    m_header = new QWidget;
    auto *headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_add = new IconButton(Icons::add, m_header);
    m_add->setObjectName(QStringLiteral("addPlayList"));
    headerLayout->addWidget(m_add, 0, Qt::AlignHCenter | Qt::AlignBottom);
    connect(m_add, &QAbstractButton::clicked, this, &TvSettingPage::onAdd);
    m_list->setHeader(m_header, [this] {
        // A 30 h gap above the add control while there is no source.
        return m_add->sizeHint().height() + (m_sources.isEmpty() ? units().h(30) : 0);
    });
    m_list->setCellFactory([this](int index) {
        auto *row = new NameRow(m_sources.value(index).name);
        row->setAccessibleName(m_sources.value(index).name);
        return row;
    });
    m_list->setCellSize([] { return QSize(0, units().h(20)); });
    m_list->setSpacing([] { return units().h(5); });
    m_list->setContentMargins([] { return QMargins(units().w(30), 0, units().w(30), units().h(5)); });
    // Select or a click activates a source; a long press opens its menu.
    connect(m_list, &FocusList::activated, this, [this](int i) {
        if (i < m_sources.size())
            _changeChannelList(m_sources.at(i));
    });
    connect(m_list, &FocusList::longPressed, this, &TvSettingPage::showSourceMenu);
    m_titleBar->hide();
    m_list->hide();
    connect(&units(), &Units::changed, this, &TvSettingPage::applyUnits);
    applyUnits();
}

TvSettingPage::~TvSettingPage() = default;

QWidget *TvSettingPage::initialFocus()
{
    return m_add;
}

void TvSettingPage::_initAll()
{
    m_pref = Global::instance().pref;
    m_lists = std::make_unique<ChannelListStore>(*m_pref);
    m_sources = m_lists->sources();
    m_ready = true;
    m_titleBar->show();
    m_list->show();
    m_list->reset(int(m_sources.size()));
    m_add->setFocus(Qt::OtherFocusReason);
}

void TvSettingPage::applyUnits()
{
    const auto &u = units();
    m_add->setGlyphPixelSize(u.sp(28));
    m_add->setLabel(tr("Add PlayList"), u.sp(12));
}

void TvSettingPage::onAdd()
{
    if (m_sources.size() >= ChannelListStore::maxSources) {
        Toast::show(tr("Limit 50"));
        return;
    }
    Navigator::instance().open<Screen::ChannelListAdd>([this](const MyChannelList &source) {
        m_sources.append(source);
        _saveMyChannelLists();
        m_list->append();
        m_list->setCurrentIndex(m_list->count() - 1);
    });
}

void TvSettingPage::showSourceMenu(int index)
{
    DialogBox::show(150, QString(),
                    {{tr("Rename"), {}, [this, index] { rename(index); }},
                     {tr("Delete"), {}, [this, index] { remove(index); }}});
}

void TvSettingPage::rename(int index)
{
    if (index < 0 || index >= m_sources.size())
        return;
    Navigator::instance().open<Screen::ChannelListEdit>(m_sources.at(index), [this, index](const MyChannelList &renamed) {
        if (index >= m_sources.size())
            return;
        m_sources[index] = renamed;
        _saveMyChannelLists();
        m_list->change(index);
    });
}

void TvSettingPage::remove(int index)
{
    if (index < 0 || index >= m_sources.size())
        return;
    m_sources.removeAt(index);
    _saveMyChannelLists();
    m_list->remove(index);
    if (m_sources.isEmpty())
        m_add->setFocus(Qt::OtherFocusReason);
}

void TvSettingPage::_saveMyChannelLists()
{
    m_lists->saveSources(m_sources);
}

void TvSettingPage::_changeChannelList(const MyChannelList &source)
{
    if (source.isUrlSource()) {
        // The overlay is modal, so nothing else starts while this waits; Back cancels it and
        // the screen stays as it was.
        PlaylistLoader::load(source.url, this, [this, source](const QString &text) { activateText(source, text); });
        return;
    }
    const auto read = PlaylistFile::readSavedFile(source.url);
    switch (read.outcome) {
    case PlaylistFile::Outcome::Accepted:
        activateText(source, read.text);
        return;
    case PlaylistFile::Outcome::Empty:
        Toast::show(tr("Network Error"));
        return;
    default:
        Toast::show(tr("Error"));
        return;
    }
}

void TvSettingPage::activateText(const MyChannelList &source, const QString &text)
{
    if (!m_lists->activate(source, text, PlaylistParser::defaultGroupName(Language::isChinese()))) {
        Toast::show(tr("Get Channels Faild"));
        return;
    }
    if (m_origin == TvSourcesOrigin::Menu) {
        eventBus().fire(ChannelListsChangedEvent{});
        Navigator::instance().remove(this);
        return;
    }
    m_pref->setInteger(StoreKeys::tvState, 1);
    Navigator::instance().replaceTopWith<Screen::TvPlayer>();
}
