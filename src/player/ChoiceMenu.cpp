#include "player/ChoiceMenu.h"

#include "controls/FocusButton.h"
#include "controls/Navigator.h"
#include "controls/Theme.h"
#include "player/PlayerPage.h"
#include "tool/Units.h"

#include <QPainter>
#include <QTimer>

namespace {

// One entry: white text, blue for the current entry; a light band while focused or hovered.
class ChoiceRow final : public FocusButton {
public:
    ChoiceRow(const QString &text, bool current)
        : m_current(current)
    {
        setText(text);
        setAccessibleName(current ? text + QStringLiteral(", ") + ChoiceMenu::tr("selected") : text);
    }
    // The text as drawn: cut in the middle when too long, so that both the start of a track's
    // title and its end ("External", a codec) stay readable.
    QString shownText() const
    {
        const int pad = units().w(8);
        return fontMetrics().elidedText(text(), Qt::ElideMiddle, width() - 2 * pad);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &u = units();
        QPainter p(this);
        if (highlighted())
            p.fillRect(rect(), QColor(255, 255, 255, hasFocus() ? 60 : 30));
        p.setPen(m_current ? Theme::focusBlue : QColor(Qt::white));
        p.setFont(Theme::textFont(u.sp(12)));
        const int pad = u.w(8);
        p.drawText(rect().adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter, shownText());
    }

private:
    bool m_current;
};

} // namespace

ChoiceMenu::ChoiceMenu(const QStringList &entries, int current, Chosen chosen, QWidget *parent)
    : SideListOverlay(parent)
    , m_entries(entries)
    , m_current(current)
    , m_chosen(std::move(chosen))
{
    setObjectName(QStringLiteral("choiceMenu"));
    // See-through over a picture only: over a screen of text the text would show through. Wide
    // enough for a subtitle's title as servers give it ("Chinese - SUBRIP - External").
    const auto *player = qobject_cast<PlayerPage *>(Navigator::instance().top());
    m_list = addColumn({.width = [] { return units().w(200); }, .opacity = player && player->view() ? 0.7 : 1.0});
    m_list->setObjectName(QStringLiteral("choiceList"));
    m_list->setCellSize([] { return QSize(0, units().sp(30)); });
    m_list->setCellFactory([this](int i) {
        auto *row = new ChoiceRow(m_entries.value(i), i == m_current);
        row->setFont(Theme::textFont(units().sp(12)));
        return row;
    });
    // Up and Down stay in the list; Left and Right do nothing here.
    m_list->setKeyHandler([this](int index, int key) {
        if (key == Qt::Key_Left || key == Qt::Key_Right)
            return true;
        if (key == Qt::Key_Up && index == 0)
            return true;
        if (key == Qt::Key_Down && index == m_list->count() - 1)
            return true;
        return false;
    });
    connect(m_list, &FocusList::activated, this, [this](int i) {
        Chosen chosen = m_chosen;
        close();
        if (chosen)
            chosen(i);
    });
    m_list->reset(int(m_entries.size()));
}

ChoiceMenu *ChoiceMenu::show(const QStringList &entries, int current, Chosen chosen)
{
    auto *menu = new ChoiceMenu(entries, current, std::move(chosen));
    menu->showOverTop();
    return menu;
}

QString ChoiceMenu::shownEntry(int index) const
{
    const auto *row = dynamic_cast<const ChoiceRow *>(m_list->cellAt(index));
    return row ? row->shownText() : QString();
}

void ChoiceMenu::showEvent(QShowEvent *event)
{
    SideListOverlay::showEvent(event);
    const int start = std::clamp(m_current, 0, std::max(0, int(m_entries.size()) - 1));
    QTimer::singleShot(0, this, [this, start] {
        if (m_list->count() > 0)
            m_list->setCurrentIndex(start);
    });
}
