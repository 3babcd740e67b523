/*
 * Checks who owns the elements of an OwningVector by counting the living ones after each
 * operation. Erasing, clearing and destruction free an element, while Release hands it to the
 * caller.
 */
#include "modules/OwningVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Counts how many elements live, so a test sees every free.
struct Counted {
    // The counter belongs to the test and is held by reference, so it must outlive every element.
    explicit Counted(int v, int& alive) : value(v), alive_(alive) { ++alive_; }
    ~Counted() { --alive_; }
    int value;
    int& alive_;
};

std::vector<int> Values(const OwningVector<Counted>& v) {
    std::vector<int> out;
    for (Counted* c : v) out.push_back(c->value);
    return out;
}

TEST(OwningVector, FreesEachElementOnceWhetherErasedClearedOrLeftToTheEnd) {
    int alive = 0;
    {
        OwningVector<Counted> v;
        for (int i = 0; i < 5; ++i) v.push_back(std::make_unique<Counted>(i, alive));
        v.erase(1);
        v.erase(v.begin() + 2);  // value 3
        EXPECT_EQ(Values(v), (std::vector<int>{0, 2, 4}));
        EXPECT_EQ(alive, 3);
        // The braces make the position an index of type std::size_t. The values become 0, 7, 2, 4,
        // and the swap then exchanges the outer two.
        v.insert(std::size_t{1}, std::make_unique<Counted>(7, alive));
        v.Swap(0, 3);
        EXPECT_EQ(Values(v), (std::vector<int>{4, 7, 2, 0}));
        // Moving hands over the elements themselves; the count stays at 4 because none is copied
        // or freed.
        OwningVector<Counted> moved = std::move(v);
        EXPECT_EQ(alive, 4);
        moved.clear();
        EXPECT_EQ(alive, 0);
        moved.push_back(std::make_unique<Counted>(1, alive));
    }
    EXPECT_EQ(alive, 0);
}

TEST(OwningVector, ReleasedElementsLeaveTheVectorAndStayAlive) {
    int alive = 0;
    OwningVector<Counted> v;
    Counted* a = v.push_back(std::make_unique<Counted>(1, alive));
    Counted* b = v.push_back(std::make_unique<Counted>(2, alive));
    EXPECT_EQ(v.IndexOf(b), 1);
    EXPECT_EQ(std::find(v.begin(), v.end(), b) - v.begin(), 1);
    std::unique_ptr<Counted> out = v.Release(0);
    EXPECT_EQ(out.get(), a);
    EXPECT_EQ(v.IndexOf(a), -1);
    EXPECT_EQ(v.size(), 1u);
    // One element is now owned by "out" and the other still by the vector.
    EXPECT_EQ(alive, 2);
}

}  // namespace
