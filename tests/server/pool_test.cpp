// The pool of connections: a lease cannot be copied and gives its object back when it ends; an object
// that is no longer usable is dropped with the idle ones; a failure to make one frees its place.
#include "server/pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <type_traits>

namespace {

struct Item {
    int id = 0;
    bool usable = true; // false: its connection was lost
    bool spoilt = false; // it may not serve again
};

using ItemPool = server::Pool<Item>;

static_assert(!std::is_copy_constructible_v<ItemPool::Lease> && !std::is_copy_assignable_v<ItemPool::Lease>);
static_assert(std::is_nothrow_move_constructible_v<ItemPool::Lease>);

TEST(Pool, ALeaseGivesItsObjectBackAndALostOneIsDropped) {
    int made = 0;
    bool fail = false;
    ItemPool pool(
        2, 2,
        [&] {
            if (fail) throw std::runtime_error("sin base de datos");
            auto item = std::make_unique<Item>();
            item->id = ++made;
            return item;
        },
        [](Item& i) {
            return !i.usable ? ItemPool::Verdict::Lost : i.spoilt ? ItemPool::Verdict::Drop : ItemPool::Verdict::Keep;
        });
    {
        ItemPool::Lease a = pool.Acquire("s");
        ItemPool::Lease moved = std::move(a);
        EXPECT_FALSE(a);
        EXPECT_EQ(moved->id, 1);
        EXPECT_EQ(pool.Made(), 1);
    }
    EXPECT_EQ(pool.Acquire("t")->id, 1); // the same object again, not a new one
    {
        ItemPool::Lease a = pool.Acquire("s");
        ItemPool::Lease b = pool.Acquire("s");
        b->spoilt = true;
    }
    EXPECT_EQ(pool.Made(), 1); // the spoilt one alone
    {
        ItemPool::Lease a = pool.Acquire("s");
        ItemPool::Lease b = pool.Acquire("s");
        EXPECT_EQ(b->id, 3);
        b->usable = false;
        a = ItemPool::Lease(); // back first, idle
    }
    EXPECT_EQ(pool.Made(), 0); // the lost one and the idle one with it
    fail = true;
    EXPECT_THROW(pool.Acquire("s"), std::runtime_error);
    EXPECT_EQ(pool.Made(), 0);
    fail = false;
    ItemPool::Lease a = pool.Acquire("s"), b = pool.Acquire("s");
    EXPECT_EQ(pool.Made(), 2);
}

// A share at its limit waits behind its own objects; another share goes first meanwhile.
TEST(Pool, AShareAtItsLimitLetsAnotherGoFirst) {
    ItemPool pool(
        3, 2, [] { return std::make_unique<Item>(); }, [](Item&) { return ItemPool::Verdict::Keep; });
    ItemPool::Lease a1 = pool.Acquire("A"), a2 = pool.Acquire("A");
    auto third = std::async(std::launch::async, [&] { return pool.Acquire("A"); });
    EXPECT_EQ(third.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ItemPool::Lease b = pool.Acquire("B"); // not behind A's third
    EXPECT_TRUE(b);
    a1 = ItemPool::Lease();
    EXPECT_TRUE(third.get());
}

} // namespace
