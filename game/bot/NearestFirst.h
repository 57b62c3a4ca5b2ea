// nearestFirst: the first few of a list in the order a full sort by a number would leave them,
// without sorting the rest, when that order is plain from the numbers alone. The bot weighs what
// it could shoot nearest first every frame, and only the nearest few matter, but what it does
// must not hang on how a sort happens to lay out equal distances: where the nearest few are not
// plain (two of them, or the last of them and one beyond, at the same distance, or a distance
// that is not a number), the answer is "not plain" and the bot sorts the whole list as before.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tg::game {

// On true, `out` holds the indices into `items` of its `count` smallest keys (all of them when
// there are fewer), smallest first, each key below the next and below every key left out. On
// false (ties or NaN among or next to them), `out` is empty.
template <class T, class Key>
bool nearestFirst(const std::vector<T>& items, std::size_t count, Key key, std::vector<std::size_t>& out) {
    out.clear();
    count = std::min(count, items.size());
    if (count == 0) return true;
    // The smallest so far, in order; one as near as one already kept goes after it.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const float d = key(items[i]);
        if (d != d) {
            out.clear();
            return false;
        }
        if (out.size() == count && !(d < key(items[out.back()]))) continue;
        if (out.size() == count) out.pop_back();
        std::size_t at = out.size();
        while (at > 0 && d < key(items[out[at - 1]])) --at;
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), i);
    }
    bool plain = true;
    for (std::size_t j = 1; j < out.size() && plain; ++j) plain = key(items[out[j - 1]]) < key(items[out[j]]);
    // None left out as near as the last one kept.
    if (plain && out.size() < items.size()) {
        const float last = key(items[out.back()]);
        std::size_t asNear = 0;
        for (const T& t : items) asNear += !(last < key(t));
        plain = asNear == out.size();
    }
    if (!plain) out.clear();
    return plain;
}

}  // namespace tg::game
