/*
 * Manages the saved TV playlist sources: on init they are read from the channel list store, and
 * each add, rename or remove edits the in-memory list and then saves the whole list back. Choosing
 * a source gets its playlist text, from its URL through the loader overlay or from the saved file,
 * and asks the store to activate it. On success the settings page stores the TV state and replaces
 * itself with the player, while the source choice page finishes with the chosen source instead.
 */
#include "atv/TvSettingPage.h"

#include "core/ChannelListStore.h"
#include "core/PlaylistFile.h"
#include "atv/PlaylistLoader.h"
#include "core/PlaylistParser.h"
#include "controls/Navigator.h"
#include "tool/Global.h"
#include "tool/Language.h"
#include "tool/StoreKeys.h"
#include "controls/Toast.h"

TvSettingPage::TvSettingPage(QWidget *parent)
    : SourceListPage({.titleBar = {.title = tr("TV"), .showBack = true},
                      .listName = QStringLiteral("sourceList"),
                      .addName = QStringLiteral("addPlayList"),
                      .addLabel = tr("Add PlayList")},
                     parent)
{
    setObjectName(QStringLiteral("TvSettingPage"));
}

TvSettingPage::~TvSettingPage() = default;

void TvSettingPage::_initAll()
{
    m_pref = Global::instance().pref;
    m_lists = std::make_unique<ChannelListStore>(*m_pref);
    m_sources = m_lists->sources();
    showSources(int(m_sources.size()));
}

void TvSettingPage::addSource()
{
    // The count is checked before the add screen opens, so the stored list never grows past
    // maxSources.
    if (m_sources.size() >= ChannelListStore::maxSources) {
        Toast::show(tr("Limit 50"));
        return;
    }
    // The callback appends, saves and only then adds the row, so the shown rows match the stored
    // list.
    Navigator::instance().open<Screen::ChannelListAdd>([this](const MyChannelList &source) {
        m_sources.append(source);
        _saveMyChannelLists();
        appendSource();
    });
}

bool TvSettingPage::renameSource(int index, const QString &name)
{
    // The index is not range-checked here, so callers must pass a valid row; the result is always
    // true.
    m_sources[index].name = name;
    _saveMyChannelLists();
    return true;
}

bool TvSettingPage::removeSource(int index)
{
    m_sources.removeAt(index);
    _saveMyChannelLists();
    return true;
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
    // A source that is not a URL is read from its saved file; Empty is shown as a network error
    // and any other outcome that is not Accepted as a generic error.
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
    // When the store rejects the text, a toast is shown and the screen stays as it was.
    if (!m_lists->activate(source, text, PlaylistParser::defaultGroupName(Language::isChinese()))) {
        Toast::show(tr("Get Channels Faild"));
        return;
    }
    activated(source);
}

void TvSettingPage::activated(const MyChannelList &)
{
    m_pref->setInteger(StoreKeys::tvState, 1);
    // The state is saved before the player replaces this page, so the player is the top screen
    // after activation.
    Navigator::instance().replaceTopWith<Screen::TvPlayer>();
}

void TvSourceChoicePage::activated(const MyChannelList &source)
{
    // Instead of opening the player, the chosen source is handed back to the screen that opened
    // this one.
    Navigator::instance().finish(this, source);
}
