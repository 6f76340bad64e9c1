#include "atv/TvSettingPage.h"

#include "atv/ChannelListAddPage.h"
#include "atv/ChannelListEditPage.h"
#include "atv/ChannelListStore.h"
#include "atv/PlaylistFile.h"
#include "atv/PlaylistParser.h"
#include "atv/SourceRow.h"
#include "atv/TvPlayerPage.h"
#include "controls/DialogBox.h"
#include "controls/EnsureVisible.h"
#include "controls/FocusKeyboardListener.h"
#include "controls/IconButton.h"
#include "controls/Navigator.h"
#include "controls/ScrollColumn.h"
#include "controls/TitleBar.h"
#include "models/EventBus.h"
#include "tool/Global.h"
#include "tool/Http.h"
#include "controls/Icons.h"
#include "tool/Language.h"
#include "controls/LoadingOverlay.h"
#include "tool/StoreKeys.h"
#include "controls/Toast.h"
#include "tool/Units.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

TvSettingPage::TvSettingPage(const QString &origin, QWidget *parent)
    : Page(parent)
    , m_origin(origin)
{
    setObjectName(QStringLiteral("TvSettingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar({.title = tr("TV"), .showBack = true}, this);
    layout->addWidget(m_titleBar);
    m_column = new ScrollColumn(this);
    layout->addWidget(m_column, 1);
    m_titleBar->hide();
    m_column->hide();
    connect(&units(), &Units::changed, this, &TvSettingPage::render);
}

TvSettingPage::~TvSettingPage()
{
    if (m_activating)
        LoadingOverlay::dismiss();
}

QWidget *TvSettingPage::initialFocus()
{
    return m_add;
}

void TvSettingPage::_initAll()
{
    Global::instance().init();
    m_pref = Global::instance().pref;
    m_lists = std::make_unique<ChannelListStore>(*m_pref);
    m_sources = m_lists->sources();
    m_ready = true;
    render();
    if (m_add)
        m_add->setFocus(Qt::OtherFocusReason);
}

void TvSettingPage::render()
{
    if (!m_ready)
        return;
    m_titleBar->show();
    m_column->show();
    const auto &u = units();
    QWidget *focus = QApplication::focusWidget();
    const int focusedRow = focus ? focus->property("sourceIndex").toInt() : -1;
    const bool addFocused = focus && focus == m_add;
    m_column->clearRows();
    m_column->content()->layout()->setContentsMargins(u.w(30), 0, u.w(30), 0);
    auto *column = m_column->column();
    if (m_sources.isEmpty())
        column->addSpacing(u.h(30));

    m_add = new IconButton(Icons::add, m_column->content());
    m_add->setObjectName(QStringLiteral("addPlayList"));
    m_add->setGlyphPixelSize(u.sp(28));
    m_add->setLabel(tr("Add PlayList"), u.sp(12));
    connect(m_add, &QAbstractButton::clicked, this, &TvSettingPage::onAdd);
    new EnsureVisible(m_add);
    auto *addRow = new QHBoxLayout;
    addRow->addStretch();
    addRow->addWidget(m_add);
    addRow->addStretch();
    column->addLayout(addRow);

    for (int i = 0; i < m_sources.size(); ++i) {
        if (i > 0)
            column->addSpacing(u.h(5));
        auto *row = new SourceRow(m_sources.at(i).name, m_column->content());
        row->setProperty("sourceIndex", i + 1);
        row->setFixedHeight(u.h(20));
        new EnsureVisible(row);
        // Select acts through the key listener (short: activate, long: menu); a click activates.
        new FocusKeyboardListener(
            row,
            [this, i](int key) {
                if (!FocusButton::isActivateKey(key))
                    return false;
                _changeChannelList(m_sources.at(i));
                return true;
            },
            [this, i](int) {
                showSourceMenu(i);
                return true;
            });
        connect(row, &QAbstractButton::clicked, this, [this, i] { _changeChannelList(m_sources.at(i)); });
        connect(row, &FocusButton::longPressed, this, [this, i] { showSourceMenu(i); });
        column->addWidget(row);
    }
    column->addSpacing(u.h(5));
    column->addStretch();
    m_column->showRows();
    // The focus stays on the row it was on, or the add control.
    QWidget *keep = m_add;
    if (focusedRow > 0 && !addFocused) {
        const auto rows = m_column->content()->findChildren<SourceRow *>();
        for (auto *row : rows) {
            if (row->property("sourceIndex").toInt() == qMin<int>(focusedRow, m_sources.size()))
                keep = row;
        }
    }
    if (focus && (focus == m_add || addFocused || focusedRow > 0 || !focus->isVisible()))
        keep->setFocus(Qt::OtherFocusReason);
}

void TvSettingPage::onAdd()
{
    if (m_sources.size() >= ChannelListStore::maxSources) {
        Toast::show(tr("Limit 50"));
        return;
    }
    Navigator::instance().push(new ChannelListAddPage, [this](const QVariant &result) {
        if (!result.canConvert<MyChannelList>())
            return;
        m_sources.append(result.value<MyChannelList>());
        _saveMyChannelLists();
        render();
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
    Navigator::instance().push(new ChannelListEditPage(m_sources.at(index)), [this, index](const QVariant &result) {
        if (!result.canConvert<MyChannelList>() || index >= m_sources.size())
            return;
        m_sources[index] = result.value<MyChannelList>();
        _saveMyChannelLists();
        render();
    });
}

void TvSettingPage::remove(int index)
{
    if (index < 0 || index >= m_sources.size())
        return;
    m_sources.removeAt(index);
    _saveMyChannelLists();
    render();
}

void TvSettingPage::_saveMyChannelLists()
{
    m_lists->saveSources(m_sources);
}

void TvSettingPage::_changeChannelList(const MyChannelList &source)
{
    if (m_activating)
        return;
    if (source.isUrlSource()) {
        m_activating = true;
        LoadingOverlay::show();
        Http::getText(source.url, this, [this, source](std::optional<QString> text) {
            LoadingOverlay::dismiss();
            m_activating = false;
            if (!text || text->isEmpty()) {
                Toast::show(tr("Network Error"));
                return;
            }
            activateText(source, *text);
        });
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
    if (m_origin == QLatin1String("menu")) {
        eventBus().fire(ChannelListsChangedEvent{});
        Navigator::instance().remove(this);
        return;
    }
    m_pref->setInteger(StoreKeys::tvState, 1);
    Navigator::instance().replaceTop(new TvPlayerPage);
}
