#pragma once
// An option list shared by reference between screens: all entries, the visible ones after
// a fuzzy search, and the single and multiple selections the pages keep in it.

#include "compose/catalogue/FuzzyMatcher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace qm {

template <class T>
class Datas : public std::enable_shared_from_this<Datas<T>> {
    struct Key {};

public:
    // The matcher settings every option list searches with.
    static FuzzyOptions searchOptions()
    {
        FuzzyOptions o;
        o.location = 0;
        o.distance = 100;
        o.threshold = 0.6;
        o.maxPatternLength = 32;
        o.isCaseSensitive = false;
        o.tokenize = false;
        return o;
    }

    // Lists live behind shared pointers so a late search result can tell whether its list
    // still exists. `executor` only matters to tests that order background searches.
    static std::shared_ptr<Datas> create(std::vector<T> entries, int defaultIndex,
                                         FuzzyMatcher::Executor executor = {})
    {
        return std::make_shared<Datas>(Key{}, std::move(entries), defaultIndex, std::move(executor));
    }

    Datas(Key, std::vector<T> entries, int defaultIndex, FuzzyMatcher::Executor executor)
        : indexSelect(defaultIndex),
          defaultIndex(defaultIndex),
          trueDatas(entries),
          datas(std::move(entries)),
          filter(datas.size()),
          fuse(searchOptions(), std::move(executor))
    {
        std::iota(filter.begin(), filter.end(), 0);
    }

    Datas(const Datas&) = delete;
    Datas& operator=(const Datas&) = delete;

    int indexSelect;
    int defaultIndex;
    std::vector<int> multiIndexSelect;
    std::vector<T> trueDatas;
    std::vector<T> datas;
    std::vector<int> filter;
    const FuzzyMatcher fuse;

    // Narrows the visible entries to those whose name matches `text`; `names[i]` names
    // `datas[i]`. An empty text shows everything again and calls `completion` before
    // returning; otherwise the result arrives later on the main queue. Every search calls
    // its completion, but a result older than the one already shown is not applied, so the
    // list always reflects the newest search. Selections are left alone.
    void search(const std::string& text, std::vector<std::string> names, std::function<void()> completion)
    {
        const uint64_t serial = ++searchesStarted_;
        if (text.empty()) {
            std::vector<int> all(names.size());
            std::iota(all.begin(), all.end(), 0);
            show(serial, all);
            if (completion)
                completion();
            return;
        }
        std::weak_ptr<Datas> weak = this->weak_from_this();
        fuse.searchAsync(text, std::move(names),
                         [weak, serial, completion = std::move(completion)](std::vector<FuzzyMatch> matches) {
                             auto self = weak.lock();
                             if (!self)
                                 return; // the list and the page that asked are gone
                             std::vector<int> order;
                             order.reserve(matches.size());
                             for (const auto& m : matches)
                                 order.push_back(static_cast<int>(m.index));
                             self->show(serial, order);
                             if (completion)
                                 completion();
                         });
    }

private:
    void show(uint64_t serial, const std::vector<int>& order)
    {
        if (serial < searchShown_)
            return;
        searchShown_ = serial;
        filter.clear();
        trueDatas.clear();
        for (int index : order) {
            // Names longer than the list cannot point past it.
            if (index < 0 || static_cast<std::size_t>(index) >= datas.size())
                continue;
            filter.push_back(index);
            trueDatas.push_back(datas[static_cast<std::size_t>(index)]);
        }
    }

    uint64_t searchesStarted_ = 0;
    uint64_t searchShown_ = 0;
};

} // namespace qm
