// The catalogue's growable vectors: a storage block that grows and shrinks in whole
// steps (Allokator, with the heap-backed StdAllokator), a vector of plain records that
// copies its elements as raw bytes (TypVektor), and a vector of records that own
// resources and are constructed, assigned and destroyed through their own operations
// (TClassVektor).
//
// Lack of memory is the only failure: the operation returns false and nothing changes.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

// A storage block. Sizes are in bytes. The destructor does not give the block back:
// the vector that holds the storage does that through Clear before it goes.
class Allokator {
public:
    Allokator() = default;
    Allokator(const Allokator&) = delete;
    Allokator& operator=(const Allokator&) = delete;

    virtual bool Allocate(uint32_t bytes) = 0;    // the new block becomes `data`
    virtual bool Reallocate(uint32_t bytes) = 0;  // on failure `data` keeps the old block
    virtual void FreeBlock() {}                   // leaves `capacity` to the caller
    virtual void MoveBytes(void* to, const void* from, uint32_t bytes) = 0;  // may overlap
    // Pin the block while its address is used directly; a block may move only outside.
    virtual void Lock() const = 0;
    virtual void Unlock() const = 0;
    virtual void CopyBytes(void* to, const void* from, uint32_t bytes) const = 0;  // distinct blocks

    // Sets the requested size. The capacity moves from its current value by whole
    // increments only: the fewest steps up that hold `bytes`, or the most steps down
    // that still hold them. 0 gives the block back.
    bool SetSize(uint32_t bytes);
    // Moves `bytes` bytes inside the block from offset `from` to offset `to`.
    void ShiftBytes(uint32_t to, uint32_t from, uint32_t bytes);
    // Gives `target` this block's increment, capacity and contents.
    bool CopyTo(Allokator& target) const;

    char* data = nullptr;     // null while there is no block
    uint32_t size = 0;        // bytes last requested
    uint32_t increment = 1;   // growth step; never 0
    uint32_t capacity = 0;    // bytes actually obtained

protected:
    ~Allokator() = default;
};

// The heap: malloc, realloc and free.
class StdAllokator final : public Allokator {
public:
    StdAllokator() = default;
    ~StdAllokator() = default;

    bool Allocate(uint32_t bytes) override;
    bool Reallocate(uint32_t bytes) override;
    void FreeBlock() override;
    void MoveBytes(void* to, const void* from, uint32_t bytes) override;
    void Lock() const override {}
    void Unlock() const override {}
    void CopyBytes(void* to, const void* from, uint32_t bytes) const override;

    // Fault injection for tests, process-wide: counting from this call, the n-th
    // Allocate or Reallocate (n from 1) fails, and with `andAfter` every later one too.
    // n <= 0 turns injection off.
    static void FailAt(int64_t n, bool andAfter = false);
    // Allocate and Reallocate calls since the last FailAt.
    static int64_t AllocationCount();
};

// A vector of plain records, stored one after the other and copied as raw bytes.
template <typename T, typename A>
class TypVektor {
public:
    // Reserves room for `initial` elements and grows by `step` elements. A reservation
    // that fails leaves an empty vector without a block; the first insertion tries again.
    TypVektor(uint32_t initial, uint32_t step)
    {
        Reserve(initial, step);
    }
    virtual ~TypVektor() { TypVektor::Clear(); }
    TypVektor(const TypVektor&) = delete;

    // Gives the block back; the step stays.
    virtual bool Clear()
    {
        const bool result = alloc.SetSize(0);
        count = 0;
        return result;
    }

    // Overwrites slot `i` of the block with a raw copy of `e`.
    void SetAt(uint32_t i, const T& e)
    {
        static_assert(std::is_trivially_copyable_v<T>, "raw copies serve plain records only");
        if (uint64_t(i + 1ull) * sizeof(T) > alloc.size)
            return;
        alloc.Lock();
        alloc.CopyBytes(alloc.data + uint64_t(i) * sizeof(T), &e, sizeof(T));
        alloc.Unlock();
    }

    // Inserts `e` before element `i` (i <= count).
    bool Insert(uint32_t i, const T& e)
    {
        if (i > count)
            return false;
        // `e` may live in this block, which growing can move.
        const T element = e;
        if (!MakeRoomAt(i))
            return false;
        SetAt(i, element);
        ++count;
        return true;
    }

    bool Append(const T& e) { return Insert(count, e); }

    // Gives `target` a copy of the block and the element count.
    bool CopyTo(TypVektor& target) const
    {
        static_assert(std::is_trivially_copyable_v<T>, "raw copies serve plain records only");
        if (!alloc.CopyTo(target.alloc))
            return false;
        target.count = count;
        return true;
    }

    // A copy that fails for lack of memory leaves this vector empty.
    TypVektor& operator=(const TypVektor& other)
    {
        if (this != &other) {
            Clear();
            other.CopyTo(*this);
        }
        return *this;
    }

    uint32_t Count() const { return count; }
    bool IsEmpty() const { return count == 0; }
    // Element i, for i < Count().
    T& operator[](uint32_t i) { return Elements()[i]; }
    const T& operator[](uint32_t i) const { return Elements()[i]; }
    T* begin() { return Elements(); }
    T* end() { return Elements() + count; }
    const T* begin() const { return Elements(); }
    const T* end() const { return Elements() + count; }

    A alloc;
    uint32_t count = 0;

protected:
    void Reserve(uint32_t initial, uint32_t step)
    {
        count = 0;
        const uint64_t increment = uint64_t(step) * sizeof(T);
        alloc.increment = increment == 0 || increment > UINT32_MAX ? 1 : uint32_t(increment);
        const uint64_t bytes = uint64_t(initial) * sizeof(T);
        if (initial > 0 && bytes <= UINT32_MAX)
            alloc.SetSize(uint32_t(bytes));
    }

    // Grows the block by one element and moves elements i to count - 1 up by one, as
    // raw bytes; slot i then holds stale bytes.
    bool MakeRoomAt(uint32_t i)
    {
        const uint64_t bytes = (uint64_t(count) + 1) * sizeof(T);
        if (bytes > UINT32_MAX || !alloc.SetSize(uint32_t(bytes)))
            return false;
        if (i < count)
            alloc.ShiftBytes(uint32_t((i + 1ull) * sizeof(T)), uint32_t(uint64_t(i) * sizeof(T)),
                             uint32_t(uint64_t(count - i) * sizeof(T)));
        return true;
    }

private:
    T* Elements() { return reinterpret_cast<T*>(alloc.data); }
    const T* Elements() const { return reinterpret_cast<const T*>(alloc.data); }
};

// A vector of records with a constructor, an assignment and a destructor of their own.
// Elements are still moved inside the block as raw bytes, so an element must not refer
// into itself.
template <typename T, typename A>
class TClassVektor : public TypVektor<T, A> {
    using Base = TypVektor<T, A>;

public:
    TClassVektor(uint32_t initial, uint32_t step) : Base(0, 1)
    {
        Base::Reserve(initial, step);
    }
    ~TClassVektor() override { TClassVektor::Clear(); }

    // Destroys every element, first to last, and gives the block back.
    bool Clear() override
    {
        this->alloc.Lock();
        for (uint32_t i = 0; i < this->count; ++i)
            (*this)[i].~T();
        this->alloc.Unlock();
        const bool result = this->alloc.SetSize(0);
        this->count = 0;
        return result;
    }

    // Inserts a new element before element `i` (i <= count): constructed in place,
    // then assigned from `e` with the element's own assignment.
    bool Insert(uint32_t i, const T& e)
    {
        if (i > this->count || !this->MakeRoomAt(i))
            return false;
        this->alloc.Lock();
        T* slot = ::new (static_cast<void*>(this->alloc.data + uint64_t(i) * sizeof(T))) T();
        *slot = e;
        this->alloc.Unlock();
        ++this->count;
        return true;
    }

    bool Append(const T& e) { return Insert(this->count, e); }

    // Raw copies would share what the elements own.
    void SetAt(uint32_t, const T&) = delete;
    bool CopyTo(Base&) const = delete;
    TClassVektor& operator=(const TClassVektor&) = delete;
};
