/*
 * Readies and releases what the host hands out. Section texts pass through TerminateHandleText
 * before a CHandleHolder takes them, while parameter lists are read within ParamRecordCount and
 * freed by ReleaseParamList. The freeing functions leave null in the caller's variable, so a
 * second call does nothing.
 */
#include "frame/Handles.h"

#include "korvan/sdk/Records.h"
#include "kvplatform/Memory.h"

namespace mirelo {

void TerminateHandleText(QBHandle& text)
{
    if (text == nullptr)
        return;
    const BMSize size = BMGetHandleSize(text);
    if (size > 0 && (*text)[size - 1] == '\0')
        return;
    // A 5-byte text without an end grows to 7 bytes, with zeros at offsets 5 and 6.
    QBHandle grown = BMReallocHandle(text, size + 2);
    if (grown == nullptr) {
        // Memory short: an unterminated text must never be searched, so the section
        // counts as not delivered.
        BMKillHandle(&text);
        text = nullptr;
        return;
    }
    (*grown)[size] = '\0';
    (*grown)[size + 1] = '\0';
    text = grown;
}

int32_t ParamRecordCount(QBHandle list, int32_t reported)
{
    // The division drops a partial record. With 12 reported and room for 10, the result is 10.
    const int32_t held = BMGetHandleSize(list) / BMSize(sizeof(kvsdk::ParamRecord));
    return reported < held ? reported : held;
}

void ReleaseParamList(QBHandle& params)
{
    if (params == nullptr)
        return;
    const BMSize count = BMGetHandleSize(params) / BMSize(sizeof(kvsdk::ParamRecord));
    // Value handles go first, because the list holds the pointers to them.
    for (BMSize i = 0; i < count; ++i) {
        auto* record = reinterpret_cast<kvsdk::ParamRecord*>(*params) + i;
        if (record->valueKind == kvsdk::kValueHandle)
            BMKillHandle(&record->value.handle);
    }
    BMKillHandle(&params);
    params = nullptr;
}

CHandleHolder& CHandleHolder::operator=(CHandleHolder&& other) noexcept
{
    // Without this test, self-assignment would free the handle and leave the holder empty.
    if (this != &other) {
        Reset(other.handle_);
        other.handle_ = nullptr;
    }
    return *this;
}

QBHandle CHandleHolder::Release()
{
    QBHandle handle = handle_;
    handle_ = nullptr;
    return handle;
}

void CHandleHolder::Reset(QBHandle handle)
{
    if (handle_ != nullptr)
        BMKillHandle(&handle_);
    handle_ = handle;
}

void DeleteLocation(kvsdk::LibPartRecord& record)
{
    delete record.location;
    record.location = nullptr;
}

std::string FileNameOf(const IO::Location& location)
{
    IO::Name lastName;
    location.GetLastLocalName(&lastName);
    return lastName.ToString().ToCStr(0, -1, 0, 0);
}

} // namespace mirelo
