// The live lists: joining, leaving, and reading in scene order.
#include "engine/core/LiveIndex.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"

namespace tg {

// Keeps lists of live components and tagged objects that are cheap to change and are put in order
// only when read. Joining appends an item and records its slot in the item; leaving nulls that
// slot. Both bump stamp_, which tells components() that a view's cached result is stale. Before a
// list is read, tidy() closes its holes, sorts it by order_ and rewrites the slots. View numbers
// count up from 0 and index views_.
std::size_t LiveIndex::newView() {
    static std::size_t next = 0;
    return next++;
}

template <class T>
void LiveIndex::join(std::vector<T*>& items, T& item, std::uint32_t& slot, bool& unsorted) {
    // A null last item can't be compared, but it is a hole, and tidy() marks a list with holes as
    // unsorted anyway.
    if (!items.empty() && items.back() && items.back()->order_ > item.order_) unsorted = true;
    slot = static_cast<std::uint32_t>(items.size());
    items.push_back(&item);
}

void LiveIndex::add(Component& c) {
    if (c.liveSlot_ != NoSlot) return;
    const std::size_t type = c.type_->index;
    if (type >= byType_.size()) byType_.resize(type + 1);
    List<Component>& list = byType_[type];
    join(list.items, c, c.liveSlot_, list.unsorted);
    ++stamp_;
}

void LiveIndex::remove(Component& c) {
    if (c.liveSlot_ == NoSlot) return;
    List<Component>& list = byType_[c.type_->index];
    // Erasing here would shift later items and make their stored slots wrong.
    list.items[c.liveSlot_] = nullptr;
    ++list.holes;
    c.liveSlot_ = NoSlot;
    ++stamp_;
}

void LiveIndex::addTagged(GameObject& o) {
    if (o.tagSlot_ != NoSlot) return;
    auto it = byTag_.find(o.tag.str());
    if (it == byTag_.end()) it = byTag_.emplace(o.tag.str(), List<GameObject>{}).first;
    join(it->second.items, o, o.tagSlot_, it->second.unsorted);
    // Remembered because the tag may change before the object leaves this list.
    o.listedTag_ = o.tag.str();
    ++stamp_;
}

void LiveIndex::removeTagged(GameObject& o) {
    if (o.tagSlot_ == NoSlot) return;
    auto it = byTag_.find(o.listedTag_);
    if (it != byTag_.end()) {
        it->second.items[o.tagSlot_] = nullptr;
        ++it->second.holes;
    }
    o.tagSlot_ = NoSlot;
    ++stamp_;
}

template <class T>
void LiveIndex::tidy(List<T>& list) {
    if (list.holes) {
        // Nulls must go before sorting, since the comparison dereferences both items.
        std::erase(list.items, nullptr);
        list.holes = 0;
        list.unsorted = true;  // slots moved: renumbered below
    }
    if (list.orderStamp != orderStamp_) {
        list.orderStamp = orderStamp_;
        list.unsorted = true;
    }
    if (!list.unsorted) return;
    auto byOrder = [](const T* a, const T* b) { return a->order_ < b->order_; };
    if (!std::is_sorted(list.items.begin(), list.items.end(), byOrder))
        std::stable_sort(list.items.begin(), list.items.end(), byOrder);
    // Slots are rewritten even if the order was already right: closing the hole in [A, null, B]
    // moves B from slot 2 to 1.
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if constexpr (std::is_same_v<T, Component>)
            list.items[i]->liveSlot_ = static_cast<std::uint32_t>(i);
        else
            list.items[i]->tagSlot_ = static_cast<std::uint32_t>(i);
    }
    list.unsorted = false;
}

const std::vector<Component*>& LiveIndex::components(std::size_t view, Matcher matches) {
    if (view >= views_.size()) views_.resize(view + 1);
    View& v = views_[view];
    // Nothing joined, left or was renumbered since this view was filled. A new view starts with a
    // stamp of all ones, so its first read fills it.
    if (v.stamp == stamp_) return v.items;
    v.stamp = stamp_;
    v.items.clear();
    // Types seen since the last read start as -1; earlier answers are kept.
    if (v.matches.size() < byType_.size()) v.matches.resize(byType_.size(), -1);
    int lists = 0;
    for (std::size_t t = 0; t < byType_.size(); ++t) {
        List<Component>& list = byType_[t];
        if (list.items.size() == list.holes) continue;  // none live
        if (v.matches[t] < 0) {
            // The check above guarantees at least one item that isn't null.
            Component* sample = *std::find_if(list.items.begin(), list.items.end(), [](Component* c) { return c; });
            v.matches[t] = matches(*sample) ? 1 : 0;
        }
        if (!v.matches[t]) continue;
        tidy(list);
        v.items.insert(v.items.end(), list.items.begin(), list.items.end());
        ++lists;
    }
    // Each list is sorted by itself, but joined lists are not: orders 1, 5 followed by 3 need
    // another sort.
    if (lists > 1)
        std::stable_sort(v.items.begin(), v.items.end(),
                         [](const Component* a, const Component* b) { return a->order_ < b->order_; });
    return v.items;
}

// Returns the list itself rather than a copy, so later joins and leaves show in it. An unknown tag
// gets the shared empty list and adds no entry to the map.
const std::vector<GameObject*>& LiveIndex::tagged(std::string_view tag) {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return none_;
    tidy(it->second);
    return it->second.items;
}

}  // namespace tg
