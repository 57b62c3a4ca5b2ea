// LiveIndex: what is live in the engine, kept up to date as it changes rather than found by
// walking the scene: the enabled components of active objects, by type, and the active objects,
// by tag. Each list is read in scene order (the order the frame calls components in).
//
// A component joins the list of its type when its onEnable runs and leaves it before its
// onDisable, so the lists hold exactly the components that take part in the frame. An object
// joins the list of its tag when it becomes active in the hierarchy, and moves when its tag
// changes. Leaving costs O(1) (a hole, closed at the next read); reading a list that nothing
// changed costs nothing; the first read after a change tidies it once.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tg {

class Component;
class GameObject;

// The live components of one type, read as that type.
template <class T>
class LiveOf {
public:
    explicit LiveOf(const std::vector<Component*>& items) : items_(&items) {}
    struct iterator {
        std::vector<Component*>::const_iterator at;
        T* operator*() const { return static_cast<T*>(*at); }
        iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator==(const iterator& o) const { return at == o.at; }
    };
    iterator begin() const { return {items_->begin()}; }
    iterator end() const { return {items_->end()}; }
    std::size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    T* front() const { return empty() ? nullptr : static_cast<T*>(items_->front()); }

private:
    const std::vector<Component*>* items_;
};

class LiveIndex {
public:
    static constexpr std::uint32_t NoSlot = std::numeric_limits<std::uint32_t>::max();

    void add(Component& c);
    void remove(Component& c);
    void addTagged(GameObject& o);
    void removeTagged(GameObject& o);

    // The scene order was renumbered: lists are checked for order at their next read.
    void orderChanged() { ++stamp_; ++orderStamp_; }
    // Changes whenever any list may have changed.
    std::uint64_t stamp() const { return stamp_; }

    // Every live component `matches` accepts, in scene order. `view` is a number of the caller's
    // (one per query type, from newView()); `matches` is asked once per component type, with
    // one of its components.
    using Matcher = bool (*)(Component&);
    const std::vector<Component*>& components(std::size_t view, Matcher matches);
    // The active objects tagged `tag`, in scene order.
    const std::vector<GameObject*>& tagged(std::string_view tag);

    static std::size_t newView();

private:
    template <class T>
    struct List {
        std::vector<T*> items;  // null where an item left
        std::size_t holes = 0;
        bool unsorted = false;
        std::uint64_t orderStamp = 0;
    };
    struct View {
        std::uint64_t stamp = ~std::uint64_t{0};
        std::vector<signed char> matches;  // by component type: -1 not asked yet, 0 no, 1 yes
        std::vector<Component*> items;
    };
    template <class T>
    void tidy(List<T>& list);
    template <class T>
    static void join(std::vector<T*>& items, T& item, std::uint32_t& slot, bool& unsorted);

    std::vector<List<Component>> byType_;  // by ComponentType::index
    std::map<std::string, List<GameObject>, std::less<>> byTag_;
    std::deque<View> views_;  // a deque: a view read stays where it is while more are made
    std::uint64_t stamp_ = 1;
    std::uint64_t orderStamp_ = 1;
    const std::vector<GameObject*> none_{};
};

}  // namespace tg
