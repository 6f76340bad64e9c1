#pragma once

#include "controls/Page.h"
#include "core/MediaServerApi.h"
#include "media_server/Screens.h"
#include "models/Item.h"

#include <QHash>

#include <functional>
#include <optional>

class CastView;
class ClampedText;
class DetailPicture;
class FailurePanel;
class IconButton;
class QLabel;
class QVBoxLayout;
class ScrollColumn;
class TitleBar;

// What the movie and series detail pages share: the source and the item (completed in place
// by the details), the picture (the item's backdrop, the placeholder when it fails), the name,
// the favourite toggle with its red or white heart, the cast, and starting the player with
// the start dialog for a saved position. The page scrolls as one column under the title
// bar; arrows move the focus between its buttons and tiles. A load that fails shows its
// reason and Retry in place of a part of the page (the whole column for the details); a
// session the server ended goes to ServerSession, and the load runs again once the user has
// signed in again.
class ServerDetailPage : public Page {
    Q_OBJECT
public:
    ServerDetailPage(const ServerItemChoice &choice, QWidget *parent = nullptr);

    const Item &item() const { return m_item; }
    const NetworkFolder &source() const { return m_api.source(); }
    bool favorite() const { return m_favorite; }
    IconButton *favoriteButton() const { return m_favoriteButton; }
    // "Mark as watched" or "Mark as unwatched", and why the last mark failed (hidden after a
    // mark the server took).
    bool played() const { return m_played; }
    IconButton *watchedButton() const { return m_watchedButton; }
    QLabel *markFailure() const { return m_markFailure; }
    CastView *cast() const { return m_cast; }
    DetailPicture *picture() const { return m_picture; }
    TitleBar *titleBar() const { return m_titleBar; }
    // The fact lines as shown ("<label>：<value>"), in order.
    QStringList factTexts() const;
    // The failure shown in place of the page's column.
    FailurePanel *failurePanel() const { return m_failure; }
    void _reshown() override;

protected:
    // The labels and values of the fact lines, in order.
    using Facts = QList<std::pair<QString, std::optional<QString>>>;
    virtual Facts facts() const = 0;
    // Builds the fact lines of the info column, the last one (the overview) of up to five
    // lines, the others of up to otherLines.
    QList<ClampedText *> makeFactLines(int otherLines);
    // Shows the facts of the item (the empty text for those absent).
    void showFacts();
    // Shows what the details brought: the facts, the favourite flag, the cast.
    void showDetails(const MediaServerApi::Details &details);
    // Shows the favourite flag of fresh details, nothing else.
    void showFavorite(bool favorite);
    // Shows the watched mark of fresh details.
    void showPlayed(bool played);
    // Plays from the beginning when ticks is below 1; else asks where to start first.
    void playFrom(qint64 ticks, const std::function<void(std::optional<qint64> startMs)> &play);
    void openPlayer(const Item &item, const QString &title, std::optional<qint64> startMs, const QList<Item> &items,
                    int index);
    void _toggleFavorite();
    void _toggleWatched();
    // A load failed: panel shows why, and its Retry (or a new sign-in) runs retry; Retry takes
    // the focus when the page is on top.
    void showLoadFailure(FailurePanel *panel, const MediaServerApi::Outcome &outcome, std::function<void()> retry);
    // Makes a panel that runs what showLoadFailure gave it.
    FailurePanel *makeFailurePanel(QWidget *parent);
    // The details came: the column shows again (the focus, if it was on Retry, goes to the
    // page's first control).
    void hideLoadFailure(FailurePanel *panel);
    // Asks again for what a playback changes (saved positions), keeping the focus where it is.
    virtual void _reloadUserData() = 0;

    MediaServerApi m_api;
    Item m_item;
    bool m_favorite = false;
    bool m_played = false;
    TitleBar *m_titleBar;
    ScrollColumn *m_scroll;
    DetailPicture *m_picture;
    QLabel *m_name;
    IconButton *m_favoriteButton;
    IconButton *m_watchedButton;
    QLabel *m_markFailure;
    CastView *m_cast;
    QList<ClampedText *> m_facts;
    FailurePanel *m_failure;

private:
    // What Retry runs, per panel.
    QHash<FailurePanel *, std::function<void()>> m_retries;
    void _showFavorite();
    void _showWatched();
    void _refresh();

    // What the opener is told of the changes made here.
    UserDataChanged m_changed;
    // A playback changed what the page shows since it last loaded.
    bool m_stale = false;
};
