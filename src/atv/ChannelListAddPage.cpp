/*
 * Lets the user name a new channel-list source and take it from a URL or from a local m3u/txt
 * file, finishing the page with a MyChannelList only when the playlist parses to at least one
 * channel. Both paths start with checkedName(). The URL path fetches the text through
 * PlaylistLoader and keeps the URL itself as the source. The file path reads and vets the chosen
 * file, writes a private copy under the documents folder and keeps that copy's path. A rejection
 * leaves the page open, in most cases after a toast.
 */
#include "atv/ChannelListAddPage.h"

#include "core/PlaylistFile.h"
#include "atv/PlaylistLoader.h"
#include "core/PlaylistParser.h"
#include "controls/Navigator.h"
#include "controls/ScrollColumn.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/TitleBar.h"
#include "tool/DeviceId.h"
#include "tool/Language.h"
#include "tool/StandardFolders.h"
#include "controls/Theme.h"
#include "controls/Toast.h"
#include "tool/Units.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ChannelListAddPage::ChannelListAddPage(QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("ChannelListAddPage"));
    // Zero margins and spacing let the title bar and the scroll column reach the page edges;
    // stretch factor 1 gives the column all the height the title bar leaves.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TitleBar({.title = tr("Add PlayList"), .showBack = true}, this));
    auto *scroll = new ScrollColumn(this);
    layout->addWidget(scroll, 1);

    auto *content = scroll->content();
    m_name = new TextFieldRow(tr("Name"), tr("input"), content);
    m_name->setObjectName(QStringLiteral("nameRow"));
    m_url = new TextFieldRow(tr("Url"), tr("input,m3u/txt"), content);
    m_url->setObjectName(QStringLiteral("urlRow"));
    m_done = new TextButton(tr("Done"), content);
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_file = new TextButton(tr("Add From File(m3u/txt)"), content);
    m_file->setObjectName(QStringLiteral("fileButton"));
    auto *orText = new QLabel(tr("Or"), content);
    orText->setAlignment(Qt::AlignCenter);
    orText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    orText->setObjectName(QStringLiteral("orText"));

    auto *column = scroll->column();
    scroll->addGap(30);
    column->addWidget(m_name);
    scroll->addGap(5);
    column->addWidget(m_url);
    scroll->addGap(10);
    column->addWidget(m_done);
    scroll->addGap(3);
    column->addWidget(orText);
    scroll->addGap(3);
    column->addWidget(m_file);
    scroll->addGap(5);
    column->addStretch();
    scroll->setSideMargins(60);
    // Button heights and text sizes come from the units scale rather than fixed pixels; orText is
    // captured by pointer because no member keeps it.
    units().apply(this, [this, orText] {
        const auto &u = units();
        for (auto *b : {m_done, m_file}) {
            b->setFixedHeight(u.h(20));
            b->setTextPixelSize(u.sp(12));
        }
        orText->setFont(Theme::textFont(u.sp(12)));
    });

    connect(m_done, &QAbstractButton::clicked, this, &ChannelListAddPage::addFromUrl);
    connect(m_file, &QAbstractButton::clicked, this, &ChannelListAddPage::addFromFile);
    // Enter in a field moves on like a remote's Select on the next control.
    connect(m_name->field(), &QLineEdit::returnPressed, this, [this] { m_url->field()->setFocus(); });
    connect(m_url->field(), &QLineEdit::returnPressed, this, [this] { m_done->setFocus(); });
}

QWidget *ChannelListAddPage::initialFocus()
{
    // Focus starts in the name field, the first thing both the URL and the file path check.
    return m_name->field();
}

std::function<QString(QWidget *, const QString &)> &ChannelListAddPage::fileChooser()
{
    // There is one function-local static, and its reference is returned, so assigning through
    // fileChooser() changes the chooser for every later call in the process.
    static std::function<QString(QWidget *, const QString &)> chooser = [](QWidget *parent, const QString &start) {
        return QFileDialog::getOpenFileName(parent, tr("Add From File(m3u/txt)"), start,
                                            QStringLiteral("text (*.txt *.m3u)"));
    };
    return chooser;
}

QString ChannelListAddPage::copyPathFor(const QString &documents, const QString &chosenPath, const QString &uuid)
{
    // The extension is taken from the file name only, so a dot in a folder name cannot put
    // path separators into the copy's name.
    const QString suffix = QFileInfo(chosenPath).suffix();
    // Example: documents "/d", chosen "/x.y/list.m3u", uuid "U" gives "/d/m3ufiles/U.m3u"; a
    // chosen "/x/list" has no suffix and gives "/d/m3ufiles/U". Only the last suffix is kept, so
    // "a.tar.gz" gives "U.gz".
    QString name = uuid;
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    return documents + QStringLiteral("/m3ufiles/") + name;
}

QString ChannelListAddPage::checkedName() const
{
    // Trimming makes a name of only spaces count as empty, so it gets the toast too.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        Toast::show(tr("Name Can No Be Null"));
    return name;
}

void ChannelListAddPage::addFromUrl()
{
    const QString name = checkedName();
    if (name.isEmpty())
        return;
    const QString url = m_url->text().trimmed();
    if (url.isEmpty()) {
        Toast::show(tr("Url Can Not Be Null"));
        return;
    }
    // The callback gets the playlist text. It is parsed only to prove there is at least one
    // channel, with the default group name following the interface language; the saved source
    // keeps the URL, with the type "url".
    PlaylistLoader::load(url, this, [this, name, url](const QString &text) {
        if (PlaylistParser::_getChannels(text, PlaylistParser::defaultGroupName(Language::isChinese())).isEmpty()) {
            Toast::show(tr("Get Channels Faild"));
            return;
        }
        Navigator::instance().finish(this, MyChannelList{name, url, QStringLiteral("url")});
    });
}

void ChannelListAddPage::addFromFile()
{
    const QString name = checkedName();
    if (name.isEmpty())
        return;
    const QString documents = StandardFolders::documents();
    const QString path = fileChooser()(this, documents);
    if (path.isEmpty())
        return;
    // Each outcome except Accepted and ContentError ends the attempt before any copy is written.
    const auto read = PlaylistFile::readNewFile(path);
    switch (read.outcome) {
    case PlaylistFile::Outcome::NotPlaylistType:
        Toast::show(tr("Only Support M3u Or Txt"));
        return;
    case PlaylistFile::Outcome::TooLarge:
        Toast::show(tr("File Size Too Large"));
        return;
    case PlaylistFile::Outcome::Empty:
        Toast::show(tr("File Content Null"));
        return;
    // An unreadable file ends the attempt without a toast.
    case PlaylistFile::Outcome::Unreadable:
        return;
    // ContentError only warns: it breaks instead of returning, so the text still goes through the
    // channel check and can still be accepted.
    case PlaylistFile::Outcome::ContentError:
        Toast::show(tr("File Content Error"));
        break;
    case PlaylistFile::Outcome::Accepted:
        break;
    }
    if (PlaylistParser::_getChannels(read.text, PlaylistParser::defaultGroupName(Language::isChinese())).isEmpty()) {
        Toast::show(tr("Get Channels Faild"));
        return;
    }
    // The copy is named by newTimeUuid(), not by the chosen file's name, and keeps only its
    // suffix.
    const QString copy = copyPathFor(documents, path, newTimeUuid());
    // A failed copy ends without a toast; on success the saved source points at the copy, not the
    // chosen file, with the type "file".
    if (!PlaylistFile::writePrivateCopy(path, copy))
        return;
    Navigator::instance().finish(this, MyChannelList{name, copy, QStringLiteral("file")});
}
