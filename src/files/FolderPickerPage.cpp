/*
 * Browses local folders in place. openFolder sets the path, lists the readable sub-folders sorted
 * naturally and case-insensitively, and resets the list. Row 0 chooses the folder, row 1 is the
 * parent when there is one, and the remaining rows are the sub-folders. choose either finishes the
 * page with the current path or opens another folder.
 */
#include "files/FolderPickerPage.h"

#include "controls/FocusList.h"
#include "controls/Navigator.h"
#include "controls/TitleBar.h"
#include "files/FileRow.h"
#include "tool/Units.h"

#include <QCollator>
#include <QDir>
#include <QVBoxLayout>

FolderPickerPage::FolderPickerPage(const QString &start, QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("FolderPickerPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar({.title = QString(), .showBack = true}, this);
    layout->addWidget(m_titleBar);
    m_list = new FocusList(FocusList::Flow::Vertical, this);
    m_list->setObjectName(QStringLiteral("folderList"));
    layout->addWidget(m_list, 1);
    // Row 0 chooses the shown folder; then the parent (where there is one), then sub-folders.
    m_list->setCellFactory([this](int i) -> FocusButton * {
        if (i == 0) {
            auto *row = new FileRow(false, tr("Select This Folder"), QString());
            row->setObjectName(QStringLiteral("selectFolder"));
            return row;
        }
        if (hasParent() && i == 1)
            return new FileRow(true, QStringLiteral(".."), QString());
        // The offset is 2 below a parent and 1 at a root. Below a parent, row 3 shows
        // m_subFolders[1].
        return new FileRow(true, m_subFolders.value(i - (hasParent() ? 2 : 1)), QString());
    });
    m_list->setCellSize([] { return QSize(0, FileRow::rowHeight()); });
    m_list->setContentMargins([] { return QMargins(units().w(10), units().h(5), units().w(10), units().h(5)); });
    connect(m_list, &FocusList::activated, this, &FolderPickerPage::choose);
    // An empty start opens the home folder.
    openFolder(start.isEmpty() ? QDir::homePath() : start);
}

QWidget *FolderPickerPage::initialFocus()
{
    return m_list->ensureCell(std::max(0, m_list->currentIndex()));
}

bool FolderPickerPage::hasParent() const
{
    return !QDir(m_folder).isRoot();
}

void FolderPickerPage::openFolder(const QString &path)
{
    // The path is made absolute and cleaned, so "/home/a/.." becomes "/home". Only then does the
    // root test in hasParent see the real folder.
    m_folder = QDir::cleanPath(QDir(path).absolutePath());
    m_titleBar->setTitle(QDir::toNativeSeparators(m_folder));
    m_subFolders = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::NoSort);
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode sorts "Season 2" before "Season 10".
    std::sort(m_subFolders.begin(), m_subFolders.end(), collator);
    m_list->reset(int(m_subFolders.size()) + (hasParent() ? 2 : 1));
    m_list->setCurrentIndex(0, isVisible());
}

void FolderPickerPage::choose(int index)
{
    if (index == 0) {
        Navigator::instance().finish(this, m_folder);
        return;
    }
    if (hasParent() && index == 1) {
        openFolder(QDir(m_folder).absoluteFilePath(QStringLiteral("..")));
        return;
    }
    const QString name = m_subFolders.value(index - (hasParent() ? 2 : 1));
    // value() gives an empty name for an index past the list, and that index is ignored.
    if (!name.isEmpty())
        openFolder(QDir(m_folder).absoluteFilePath(name));
}
