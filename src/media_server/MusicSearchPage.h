#pragma once

#include "controls/Page.h"
#include "models/Music.h"

class FocusButton;
class FocusList;
class TextButton;
class TitleBar;
class QLabel;
class TextFieldRow;

// The search of the music preview: a search field, "搜索" and "清空", then either the built-in
// suggestion terms (under "历史搜索" and "热门搜索") while there is no result, or the results as
// album cards. A search, whatever was typed or chosen, appends sample albums 1 to 6; "清空"
// empties the results and keeps the field's text. Choosing an album opens its page.
class MusicSearchPage final : public Page {
    Q_OBJECT
public:
    explicit MusicSearchPage(QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    const QList<Music> &results() const { return m_results; }
    FocusList *list() const { return m_list; }
    TextFieldRow *field() const { return m_field; }
    TextButton *searchButton() const { return m_searchButton; }
    TextButton *clearButton() const { return m_clearButton; }
    QWidget *suggestions() const { return m_suggestions; }
    // The suggestion buttons, the four history terms first.
    const QList<TextButton *> &suggestionButtons() const { return m_terms; }

    static const QStringList &historyTerms();
    static const QStringList &hotTerms();

protected:
    void _initAll() override;

private:
    FocusButton *makeCell(int index);
    void choose(int index);
    void _buildHeader();
    void _search();
    void _clear();
    void _applyUnits();

    TitleBar *m_titleBar;
    FocusList *m_list;
    QWidget *m_header;
    TextFieldRow *m_field;
    TextButton *m_searchButton;
    TextButton *m_clearButton;
    QWidget *m_suggestions;
    QList<QLabel *> m_headings;
    QList<TextButton *> m_terms;
    QList<Music> m_results;
};
