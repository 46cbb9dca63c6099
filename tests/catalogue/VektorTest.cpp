// The growable vectors: growth and shrinking in whole steps, failure without change,
// the lock bracketing, copies, and the element semantics of TClassVektor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/CollMacroManager.h"
#include "catalogue/Vektor.h"

namespace {

// Sizes, capacities and increments in alloc are counted in bytes, while the constructor arguments
// and Count() are counted in elements, so expected byte values are multiplied by this.
constexpr uint32_t kMember = sizeof(LibPartMainData);

// Member(7) has libIndex 7 and the file name "Teil7.qbm". The temporary string lives until Set
// returns, so the name must be copied there.
LibPartMainData Member(int32_t index)
{
    LibPartMainData member;
    member.Set(index, ("Teil" + std::to_string(index) + ".qbm").c_str());
    return member;
}

// Reduces a vector to its libIndex values in order, so one comparison checks count, order and
// content together.
template <typename A>
std::vector<int32_t> Indices(const TypVektor<LibPartMainData, A>& list)
{
    std::vector<int32_t> indices;
    for (const LibPartMainData& member : list)
        indices.push_back(member.libIndex);
    return indices;
}

class VektorTest : public ::testing::Test {
protected:
    // The failure setting is static and outlives a test. Without this reset an armed failure would
    // hit the next test's first reservation.
    void TearDown() override { StdAllokator::FailAt(0); }
};

TEST_F(VektorTest, SetSizeZeroGivesTheBlockBack)
{
    TypVektor<LibPartMainData, StdAllokator> list(10, 10);
    ASSERT_NE(list.alloc.data, nullptr);
    EXPECT_TRUE(list.alloc.SetSize(0));
    EXPECT_EQ(list.alloc.data, nullptr);
    EXPECT_EQ(list.alloc.size, 0u);
    EXPECT_EQ(list.alloc.capacity, 0u);
    // The second call finds no block at all and must still report success.
    EXPECT_TRUE(list.alloc.SetSize(0));
}

TEST_F(VektorTest, AppendsGrowTheBlockByWholeStepsAndOnlyWhenFull)
{
    struct Case {
        const char* what;
        uint32_t reserve;  // members
        uint32_t step;     // members
        bool reservationFails;
        int32_t appends;
        uint32_t increment;  // bytes
        uint32_t capacity;   // members, after the appends
        int64_t allocations; // by the appends
    };
    // With a reservation and step of 10, the appends 11 and 21 find the block full, so 21 appends
    // take two new blocks: 10, 20, 30. A zero step is kept as an increment of one byte, which
    // leaves no spare room, so each append needs its own block.
    const Case cases[] = {
        {"ten fit the reservation", 10, 10, false, 10, 10 * kMember, 10, 0},
        {"the eleventh grows the block once, to twenty", 10, 10, false, 11, 10 * kMember, 20, 1},
        {"the next nine need no new block", 10, 10, false, 20, 10 * kMember, 20, 1},
        {"the twenty-first grows it again", 10, 10, false, 21, 10 * kMember, 30, 2},
        {"a zero step grows by one byte: by the member", 0, 0, false, 1, 1, 1, 1},
        {"a zero step grows by one byte: again", 0, 0, false, 2, 1, 2, 2},
        {"a failed reservation leaves an empty vector that tries again", 10, 10, true, 1, 10 * kMember, 10, 1},
    };
    for (const Case& c : cases) {
        // Armed before the construction, because the constructor's reservation is the first
        // allocation to be counted.
        StdAllokator::FailAt(c.reservationFails ? 1 : 0);
        TypVektor<LibPartMainData, StdAllokator> list(c.reserve, c.step);
        // The increment is expected even when the reservation failed. That is why the last case
        // still gets room for ten members from a single append.
        EXPECT_EQ(list.alloc.increment, c.increment) << c.what;
        if (c.reservationFails || c.reserve == 0) {
            EXPECT_EQ(list.alloc.data, nullptr) << c.what;
            EXPECT_EQ(list.alloc.capacity, 0u) << c.what;
        }
        // Besides ending the failure this starts the allocation count anew, so the count checked
        // below covers the appends and not the reservation.
        StdAllokator::FailAt(0);
        std::vector<int32_t> appended;
        for (int32_t i = 1; i <= c.appends; ++i) {
            ASSERT_TRUE(list.Append(Member(i))) << c.what;
            appended.push_back(i);
        }
        EXPECT_EQ(StdAllokator::AllocationCount(), c.allocations) << c.what;
        EXPECT_EQ(list.alloc.capacity, c.capacity * kMember) << c.what;
        EXPECT_EQ(list.alloc.size, uint32_t(c.appends) * kMember) << c.what;
        EXPECT_EQ(Indices(list), appended) << c.what;
    }
}

TEST_F(VektorTest, CapacityMovesByWholeStepsOnly)
{
    // Elements are single bytes here, so requests and capacities need no factor. The capacity is
    // the request rounded up to a multiple of 10: 21 stays at 30, 20 shrinks to 20, and 55 goes to
    // 60, three steps at once.
    struct Case {
        uint32_t request;
        uint32_t capacity;
    };
    // From a capacity of 30 with a step of 10.
    const Case cases[] = {
        {30, 30}, {25, 30}, {21, 30}, {20, 20}, {11, 20}, {10, 10}, {5, 10},
        {1, 10},  {31, 40}, {40, 40}, {55, 60},
    };
    for (const Case& c : cases) {
        // A new vector for each case, so that every request starts from 30 and not from the
        // capacity the previous case left.
        TypVektor<char, StdAllokator> bytes(30, 10);
        ASSERT_EQ(bytes.alloc.capacity, 30u);
        EXPECT_TRUE(bytes.alloc.SetSize(c.request));
        EXPECT_EQ(bytes.alloc.capacity, c.capacity) << "request " << c.request;
        EXPECT_EQ(bytes.alloc.size, c.request);
    }
}

TEST_F(VektorTest, RequestWithinTheCapacityKeepsTheBlock)
{
    TypVektor<char, StdAllokator> bytes(30, 10);
    char* block = bytes.alloc.data;
    StdAllokator::FailAt(1, true);  // any new block would fail
    // 21 is the smallest request that still needs the third step; 20 would already shrink the
    // block.
    EXPECT_TRUE(bytes.alloc.SetSize(21));
    EXPECT_EQ(bytes.alloc.data, block);
    EXPECT_EQ(StdAllokator::AllocationCount(), 0);
}

TEST_F(VektorTest, FailedGrowthChangesNothing)
{
    TypVektor<LibPartMainData, StdAllokator> list(10, 10);
    // Fills the reservation exactly, so that the next element cannot be stored without a new
    // block.
    for (int32_t i = 1; i <= 10; ++i)
        ASSERT_TRUE(list.Append(Member(i)));
    const char* block = list.alloc.data;
    const std::vector<int32_t> before = Indices(list);

    // Both calls below need a new block, so the failure has to last beyond the first request.
    StdAllokator::FailAt(1, true);
    EXPECT_FALSE(list.Append(Member(11)));
    // An insert at the front shifts every element. If the shift came before the growth, a failed
    // growth would leave the order damaged, which the checks of the indices and the first name
    // would show.
    EXPECT_FALSE(list.Insert(0, Member(12)));
    EXPECT_EQ(list.Count(), 10u);
    EXPECT_EQ(list.alloc.data, block);
    EXPECT_EQ(list.alloc.size, 10 * kMember);
    EXPECT_EQ(list.alloc.capacity, 10 * kMember);
    EXPECT_EQ(Indices(list), before);
    EXPECT_STREQ(list[0].fileName, "Teil1.qbm");
}

TEST_F(VektorTest, InsertShiftsTheTailUp)
{
    TypVektor<LibPartMainData, StdAllokator> list(10, 10);
    for (int32_t i = 1; i <= 3; ++i)
        ASSERT_TRUE(list.Append(Member(i)));
    ASSERT_TRUE(list.Insert(0, Member(9)));
    EXPECT_EQ(Indices(list), (std::vector<int32_t>{9, 1, 2, 3}));
    ASSERT_TRUE(list.Insert(2, Member(8)));
    EXPECT_EQ(Indices(list), (std::vector<int32_t>{9, 1, 8, 2, 3}));
    // The position may equal Count(), which appends. One further is refused and leaves the six
    // elements as they are.
    ASSERT_TRUE(list.Insert(list.Count(), Member(7)));
    EXPECT_EQ(Indices(list), (std::vector<int32_t>{9, 1, 8, 2, 3, 7}));
    EXPECT_FALSE(list.Insert(list.Count() + 1, Member(6)));
    EXPECT_EQ(list.Count(), 6u);
}

TEST_F(VektorTest, InsertingAnElementOfTheSameVectorCopiesItBeforeTheBlockMoves)
{
    // Room for one element and a step of one, so the insert below has to grow the block. Its
    // argument is a reference into that same block, which would dangle after the growth if the
    // element were not copied first.
    TypVektor<LibPartMainData, StdAllokator> list(1, 1);
    ASSERT_TRUE(list.Append(Member(1)));
    ASSERT_TRUE(list.Insert(0, list[0]));  // grows the block first
    EXPECT_EQ(Indices(list), (std::vector<int32_t>{1, 1}));
}

TEST_F(VektorTest, ClearKeepsTheStep)
{
    TypVektor<LibPartMainData, StdAllokator> list(10, 10);
    ASSERT_TRUE(list.Append(Member(1)));
    EXPECT_TRUE(list.Clear());
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.alloc.data, nullptr);
    // Clear has given the block back, but one append again reserves ten members, not one.
    ASSERT_TRUE(list.Append(Member(2)));
    EXPECT_EQ(list.alloc.capacity, 10 * kMember);
}

TEST_F(VektorTest, CopyToGivesTheTargetCapacityStepAndElements)
{
    TypVektor<LibPartMainData, StdAllokator> source(10, 10);
    for (int32_t i = 1; i <= 12; ++i)
        ASSERT_TRUE(source.Append(Member(i)));
    // A step other than the source's, to show that CopyTo replaces it. The twelve appends have
    // taken the source from 10 to 20 members of capacity.
    TypVektor<LibPartMainData, StdAllokator> target(0, 3);
    ASSERT_TRUE(source.CopyTo(target));
    EXPECT_EQ(target.Count(), 12u);
    EXPECT_EQ(target.alloc.increment, 10 * kMember);
    // After a copy the size in bytes covers 20 members while Count() is 12, so the number of
    // elements must not be derived from the size.
    EXPECT_EQ(target.alloc.size, 20 * kMember);  // the source's capacity, not its size
    EXPECT_EQ(Indices(target), Indices(source));
    EXPECT_NE(target.alloc.data, source.alloc.data);
}

TEST_F(VektorTest, AssignmentCopiesAndSelfAssignmentChangesNothing)
{
    TypVektor<LibPartMainData, StdAllokator> source(10, 10);
    for (int32_t i = 1; i <= 3; ++i)
        ASSERT_TRUE(source.Append(Member(i)));
    const char* block = source.alloc.data;

    auto& same = source;
    // An assignment that released the target's block before reading the source would have nothing
    // left to copy here.
    source = same;
    EXPECT_EQ(source.alloc.data, block);
    EXPECT_EQ(Indices(source), (std::vector<int32_t>{1, 2, 3}));

    TypVektor<LibPartMainData, StdAllokator> target(10, 10);
    ASSERT_TRUE(target.Append(Member(7)));
    target = source;
    EXPECT_EQ(Indices(target), (std::vector<int32_t>{1, 2, 3}));
    // Changed after the assignment: a target sharing the source's block would show 5 as well.
    source[0].libIndex = 5;
    EXPECT_EQ(target[0].libIndex, 1);
}

TEST_F(VektorTest, AssignmentWhoseCopyFailsLeavesTheTargetEmpty)
{
    TypVektor<LibPartMainData, StdAllokator> source(10, 10);
    ASSERT_TRUE(source.Append(Member(1)));
    TypVektor<LibPartMainData, StdAllokator> target(10, 10);
    ASSERT_TRUE(target.Append(Member(7)));
    // Armed only now, when both vectors have their blocks, so the failing request is the one for
    // the copy. Unlike a failed Append, a failed assignment loses the old content: element 7 is
    // gone too.
    StdAllokator::FailAt(1);
    target = source;
    EXPECT_EQ(target.Count(), 0u);
    EXPECT_EQ(target.alloc.data, nullptr);
}

// ---- the lock bracketing, through a storage class whose block moves when unpinned ----

class MovingAllokator final : public Allokator {
public:
    MovingAllokator() = default;
    ~MovingAllokator() = default;

    bool Allocate(uint32_t bytes) override
    {
        data = static_cast<char*>(std::malloc(bytes));
        return data != nullptr;
    }
    bool Reallocate(uint32_t bytes) override
    {
        // On failure realloc returns null and leaves the old block valid. Storing the result in
        // data at once would lose the only pointer to it.
        void* moved = std::realloc(data, bytes);
        if (moved == nullptr)
            return false;
        data = static_cast<char*>(moved);
        return true;
    }
    void FreeBlock() override
    {
        std::free(data);
        data = nullptr;
        size = 0;
    }
    void MoveBytes(void* to, const void* from, uint32_t bytes) override
    {
        // Adds one when nobody holds a pin. Counting instead of failing lets the operation finish,
        // and the test checks the total afterwards.
        unpinnedUses += pins == 0;
        // Source and target overlap when a tail shifts by one element, which memmove allows and
        // the memcpy in CopyBytes does not.
        std::memmove(to, from, bytes);
    }
    void Lock() const override { ++pins; }
    void Unlock() const override
    {
        // Pins nest, and only the outermost release moves the block: after two Lock calls the
        // first Unlock leaves 1 and the second reaches 0. A pointer kept beyond that refers to
        // freed memory.
        if (--pins == 0)
            Move();
    }
    void CopyBytes(void* to, const void* from, uint32_t bytes) const override
    {
        unpinnedUses += pins == 0;
        std::memcpy(to, from, bytes);
    }

    // Mutable because Lock, Unlock and CopyBytes are const and still have to count.
    mutable int pins = 0;
    mutable int unpinnedUses = 0;

private:
    // Gives the block a new address, as a relocatable block may get whenever unpinned.
    void Move() const
    {
        if (data == nullptr)
            return;
        // data is not mutable, so the const path writes it through this cast. That is defined only
        // as long as the vector itself was not declared const.
        auto* self = const_cast<MovingAllokator*>(this);
        // The whole capacity is copied, not just the size, so capacity must match the block's real
        // length whenever the last pin goes.
        char* moved = static_cast<char*>(std::malloc(capacity));
        std::memcpy(moved, data, capacity);
        std::free(data);
        self->data = moved;
    }
};

TEST_F(VektorTest, EveryUseOfTheBlockIsPinned)
{
    // Two members with a step of two: the five front inserts grow the block at the third and fifth
    // and shift the tail from the second on, so growing, shifting and storing all run under the
    // pin check.
    TypVektor<LibPartMainData, MovingAllokator> list(2, 2);
    for (int32_t i = 1; i <= 5; ++i)
        ASSERT_TRUE(list.Insert(0, Member(i)));
    TypVektor<LibPartMainData, MovingAllokator> copy(0, 1);
    copy = list;
    EXPECT_EQ(list.alloc.unpinnedUses, 0);
    EXPECT_EQ(copy.alloc.unpinnedUses, 0);
    // Every Lock needs its Unlock; a remaining pin would stop the block from moving and hide later
    // unpinned uses.
    EXPECT_EQ(list.alloc.pins, 0);
    EXPECT_EQ(Indices(list), (std::vector<int32_t>{5, 4, 3, 2, 1}));
    EXPECT_EQ(Indices(copy), Indices(list));
}

// ---- TClassVektor: elements with their own construction, assignment and destruction ----

struct Tracked {
    // Shared by all instances, locals of a test included, so a test clears it right before the
    // steps it wants to see.
    static std::vector<std::string> log;

    Tracked() : value(new int(0)) { log.push_back("construct"); }
    ~Tracked()
    {
        log.push_back("destroy " + std::to_string(*value));
        delete value;
    }
    // Writes through the existing pointer, so both objects keep their own int. The target must
    // already be constructed, which is why the vector has to construct a slot before assigning to
    // it.
    Tracked& operator=(const Tracked& other)
    {
        *value = *other.value;
        log.push_back("assign " + std::to_string(*value));
        return *this;
    }
    int* value;  // owned, so a missing or doubled destruction shows under the sanitizer
};
std::vector<std::string> Tracked::log;

TEST_F(VektorTest, ClassVektorConstructsAssignsAndDestroysItsElements)
{
    Tracked one;
    *one.value = 1;
    Tracked two;
    *two.value = 2;
    Tracked::log.clear();
    {
        TClassVektor<Tracked, StdAllokator> list(0, 1);
        ASSERT_TRUE(list.Append(one));
        ASSERT_TRUE(list.Insert(0, two));
        // The insert at the front moves the first element up, yet the log holds no entry for that:
        // elements are shifted as raw bytes, without assignment or destruction.
        EXPECT_EQ(Tracked::log, (std::vector<std::string>{"construct", "assign 1", "construct", "assign 2"}));
        EXPECT_EQ(*list[0].value, 2);
        EXPECT_EQ(*list[1].value, 1);
        EXPECT_NE(list[1].value, one.value);  // its own copy

        Tracked::log.clear();
        EXPECT_TRUE(list.Clear());
        // Destruction runs in index order, and the inserted 2 stands at the front.
        EXPECT_EQ(Tracked::log, (std::vector<std::string>{"destroy 2", "destroy 1"}));
        EXPECT_EQ(list.alloc.data, nullptr);

        ASSERT_TRUE(list.Append(one));
        // Leaves only the destructor of the vector to be logged when the scope ends. The locals
        // one and two live on and add nothing.
        Tracked::log.clear();
    }
    EXPECT_EQ(Tracked::log, (std::vector<std::string>{"destroy 1"}));  // once, by the destructor
}

TEST_F(VektorTest, ClassVektorFailedInsertConstructsNothing)
{
    Tracked one;
    TClassVektor<Tracked, StdAllokator> list(0, 1);
    ASSERT_TRUE(list.Append(one));
    Tracked::log.clear();
    // The single element fills the block, so the insert must grow first. The element may be
    // constructed only after that succeeds, or a failure would leave one that belongs to no
    // position.
    StdAllokator::FailAt(1);
    EXPECT_FALSE(list.Insert(0, one));
    EXPECT_TRUE(Tracked::log.empty());
    EXPECT_EQ(list.Count(), 1u);
}

// ---- the catalogue's records ----

TEST_F(VektorTest, EntryAssignmentCopiesTheMembersDeeply)
{
    TClassVektor<SCollMacroId, StdAllokator> catalogue(0, 1);
    SCollMacroId entry;
    entry.valid = true;
    std::strcpy(entry.collName, "Sammlung.qbm");
    std::strcpy(entry.typeName, "Fenster");
    std::strcpy(entry.collGuid, "{A}-{B}");
    std::strcpy(entry.subtypeUnID, "{C}-{D}");
    entry.subtypeIndex = 4;
    ASSERT_TRUE(entry.members.Append(Member(7)));
    ASSERT_TRUE(catalogue.Append(entry));
    ASSERT_TRUE(catalogue.Insert(0, entry));  // the first stored entry moves up as raw bytes

    // The stored entries were copied before this change, so they must still show 7. Entries
    // sharing the member block would show 9.
    entry.members[0].libIndex = 9;
    for (const SCollMacroId& stored : catalogue) {
        EXPECT_TRUE(stored.valid);
        EXPECT_STREQ(stored.collName, "Sammlung.qbm");
        EXPECT_STREQ(stored.typeName, "Fenster");
        EXPECT_STREQ(stored.collGuid, "{A}-{B}");
        EXPECT_STREQ(stored.subtypeUnID, "{C}-{D}");
        EXPECT_EQ(stored.subtypeIndex, 4);
        ASSERT_EQ(stored.members.Count(), 1u);
        EXPECT_EQ(stored.members[0].libIndex, 7);
    }
    // The two stored entries must not share a block either, since each one releases its own
    // members.
    EXPECT_NE(catalogue[0].members.alloc.data, catalogue[1].members.alloc.data);
}

TEST_F(VektorTest, SetCutsTheFileNameAndDropsTheExtension)
{
    struct Case {
        const char* name;
        const char* fileName;
        const char* shortName;
    };
    const std::string forty(36, 'x');
    // Kept in a variable of its own because the case table stores only the pointer from c_str().
    // At 40 characters the name is longer than the field, so the expected file name has lost its
    // extension to the cut, and the short name is shorter still. A name shorter than an extension,
    // like "abc", stays whole.
    const std::string fortyName = forty + ".qbm";
    const Case cases[] = {
        {"Komponente.qbm", "Komponente.qbm", "Komponente"},
        {fortyName.c_str(), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"abc", "abc", "abc"},
        {".qbm", ".qbm", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        LibPartMainData member;
        // Fills the record with nonzero bytes first, so that any byte Set leaves unwritten is
        // noticed.
        std::memset(&member, 0x55, sizeof member);
        member.Set(3, c.name);
        EXPECT_EQ(member.libIndex, 3);
        EXPECT_STREQ(member.fileName, c.fileName) << c.name;
        EXPECT_STREQ(member.shortName, c.shortName) << c.name;
        // Starts at the terminator and runs to the end of the array: Set must clear the whole rest
        // of both names, not just end them.
        for (size_t i = std::strlen(c.fileName); i < sizeof member.fileName; ++i)
            EXPECT_EQ(member.fileName[i], '\0') << c.name;
        for (size_t i = std::strlen(c.shortName); i < sizeof member.shortName; ++i)
            EXPECT_EQ(member.shortName[i], '\0') << c.name;
    }
}

} // namespace
