/*
 * Matches folded channel names against the folded words of a query across all groups. A channel
 * listed more than once is reduced to a single hit.
 */
#include "core/ChannelSearch.h"

#include <QHash>

#include <algorithm>

namespace ChannelSearch {

QString fold(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

QList<Hit> find(const QList<ChannelList> &groups, const QString &query)
{
    // Splitting after folding lets an ideographic space separate words too.
    const QStringList words = fold(query).split(u' ', Qt::SkipEmptyParts);
    QList<Hit> hits;
    if (words.isEmpty())
        return hits;
    QHash<QString, qsizetype> seen; // channel identity -> its place in hits
    for (int g = 0; g < groups.size(); ++g) {
        const QList<Channel> &channels = groups.at(g).channels;
        for (int c = 0; c < channels.size(); ++c) {
            const Channel &channel = channels.at(c);
            const QString name = fold(channel.name);
            const bool all = std::all_of(words.begin(), words.end(),
                                         [&name](const QString &w) { return name.contains(w); });
            if (!all)
                continue;
            // Group, name and first address, joined by newlines, identify the same channel
            // wherever it is listed.
            const QString key = channel.group + u'\n' + channel.name + u'\n' + channel.urls.value(0);
            const auto at = seen.constFind(key);
            if (at == seen.cend()) {
                seen.insert(key, hits.size());
                hits.append({g, c});
            } else if (groups.at(g).name == channel.group && groups.at(hits.at(*at).group).name != channel.group) {
                hits[*at] = {g, c};
            }
        }
    }
    return hits;
}

} // namespace ChannelSearch
