#pragma once

#include "controls/SourceListPage.h"
#include "models/Music.h"

class TextButton;
class QLabel;
class TextFieldRow;

// The search of the music preview: a search field, "搜索" and "清空", then either the built-in
// suggestion terms (under "历史搜索" and "热门搜索") while there is no result, or the results as
// album cards. A search, whatever was typed or chosen, appends sample albums 1 to 6; "清空"
// empties the results and keeps the field's text. Choosing an album opens its page.
class MusicSearchPage final : public SourceListPage {
    Q_OBJECT
public:
    explicit MusicSearchPage(QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    const QList<Music> &results() const { return m_results; }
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
    QString sourceName(int index) const override { return m_results.value(index).name; }
    FocusButton *makeCell(int index) override;
    void activateSource(int index) override;

private:
    MusicSearchPage(QWidget *header, QWidget *parent);
    static Options options(QWidget *header);
    void _buildHeader();
    void _search();
    void _clear();
    void _applyUnits();

    QWidget *m_header;
    TextFieldRow *m_field;
    TextButton *m_searchButton;
    TextButton *m_clearButton;
    QWidget *m_suggestions;
    QList<QLabel *> m_headings;
    QList<TextButton *> m_terms;
    QList<Music> m_results;
};
