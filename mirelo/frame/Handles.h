// The owners of what the host hands out: memory manager handles, and the location
// object a host call leaves in a library part record. Each kind has this one owner.
#pragma once

#include <string>

#include "korvan/sdk/Records.h"
#include "kvplatform/Handle.h"
#include "kvplatform/IO.h"

namespace mirelo {

// Makes sure the section text in `text` ends with a zero byte: a handle that is empty
// or does not end with one grows by two zero bytes. No handle: nothing happens.
// When memory is short the handle is freed and the variable becomes null, so an
// unterminated text is never read.
void TerminateHandleText(QBHandle& text);

// Frees a parameter list: the value handle of every record of value kind 2, then the
// list itself. The variable is null afterwards.
void ReleaseParamList(QBHandle& params);

// The records of a parameter list the host handed out: never more than its handle
// holds, whatever the `reported` count says.
int32_t ParamRecordCount(QBHandle list, int32_t reported);
inline kvsdk::ParamRecord* ParamRecords(QBHandle list)
{
    return reinterpret_cast<kvsdk::ParamRecord*>(*list);
}

// A parameter list the host handed out, released with ReleaseParamList on every way out.
struct OwnedParamList {
    QBHandle handle = nullptr;
    OwnedParamList() = default;
    OwnedParamList(const OwnedParamList&) = delete;
    OwnedParamList& operator=(const OwnedParamList&) = delete;
    ~OwnedParamList() { ReleaseParamList(handle); }
};

// Owns a handle of the memory manager, e.g. a section text the host returned.
class CHandleHolder {
public:
    explicit CHandleHolder(QBHandle handle = nullptr) : handle_(handle) {}
    ~CHandleHolder() { Reset(); }
    CHandleHolder(CHandleHolder&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    CHandleHolder& operator=(CHandleHolder&& other) noexcept;
    CHandleHolder(const CHandleHolder&) = delete;
    CHandleHolder& operator=(const CHandleHolder&) = delete;

    QBHandle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void Reset(QBHandle handle = nullptr);
    QBHandle Release();  // hands the handle to the caller

private:
    QBHandle handle_;
};

// Destroys the location object the host put into the record; it belongs to the caller.
void DeleteLocation(kvsdk::LibPartRecord& record);

// Deletes the location object that a host call leaves in `record` on every way out.
class CRecordLocation {
public:
    explicit CRecordLocation(kvsdk::LibPartRecord& record) : record_(record) {}
    ~CRecordLocation() { DeleteLocation(record_); }
    CRecordLocation(const CRecordLocation&) = delete;
    CRecordLocation& operator=(const CRecordLocation&) = delete;

private:
    kvsdk::LibPartRecord& record_;
};

// The file name that ends `location`, in the platform's text encoding.
std::string FileNameOf(const IO::Location& location);

} // namespace mirelo
