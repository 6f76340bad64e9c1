#pragma once

#include "controls/Page.h"
#include "core/MediaServerApi.h"
#include "media_server/Screens.h"
#include "models/Item.h"

class FailurePanel;
class FocusList;
class QLabel;
class QLineEdit;
class TextButton;
class TitleBar;

// Searches the movies and series of one media server by a term: a rounded field (Enter
// searches), Search and Clear under it, then the hits as poster cards that open their detail
// page, or "Result：Null" when a search found nothing; a search that failed shows its reason
// and Retry instead. A blank term is refused with a toast and sends nothing. Only the reply of the latest search is shown: an earlier search still on
// its way when another starts is dropped. The focus starts in the field; Down reaches the
// buttons and the results, Back leaves the screen.
class MovieSearchPage final : public Page {
    Q_OBJECT
public:
    explicit MovieSearchPage(const NetworkFolder &source, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    QLineEdit *field() const { return m_field; }
    TextButton *searchButton() const { return m_searchButton; }
    TextButton *clearButton() const { return m_clearButton; }
    FocusList *results() const { return m_results; }
    QLabel *nullText() const { return m_null; }
    FailurePanel *failurePanel() const { return m_failure; }
    const QList<Item> &items() const { return m_items; }
    bool searched() const { return m_searched; }

    static constexpr const char *pageMarker = "MovieSearch";

signals:
    // A detail page opened from the results changed data of the source.
    void userDataChanged(UserDataChange change);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _search();
    void _searchFor(const QString &term);
    void _clear();
    void _render();
    bool _cardKey(int index, int key) const;

    MediaServerApi m_api;
    QList<Item> m_items;
    bool m_searched = false;
    bool m_searching = false;
    quint64 m_search = 0;
    TitleBar *m_titleBar;
    QLineEdit *m_field;
    TextButton *m_searchButton;
    TextButton *m_clearButton;
    FocusList *m_results;
    QLabel *m_null;
    FailurePanel *m_failure;
    // The term of the search that failed, for Retry.
    QString m_failedTerm;
};
