// The pool of connections: a lease cannot be copied and gives its object back when it ends; an object
// that is no longer usable is dropped with the idle ones; a failure to make one frees its place.
#include "server/pool.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

namespace {

struct Item {
    int id = 0;
    bool usable = true;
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
        [](Item& i) { return i.usable; });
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
        EXPECT_EQ(b->id, 2);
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

} // namespace
