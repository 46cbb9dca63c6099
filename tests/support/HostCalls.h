// Calls the services of a host through its call table, the way an add-on does.
#pragma once

#include <cstring>
#include <string>

#include "korvan/sdk/HostCallTable.h"
#include "kvhost/services/Host.h"

namespace kvtest {

class HostCalls {
public:
    explicit HostCalls(kvhost::Host& host) : table_(host.CallTable()), token_(host.Token()) {}

    template <typename Fn, typename... Args>
    int32_t Call(int slot, Args... args) const
    {
        return reinterpret_cast<Fn>(table_.slots[slot])(token_, args...);
    }

    int32_t Count() const
    {
        int32_t count = -1;
        Call<kvsdk::GetLibPartCountFn>(kvsdk::kSlotGetLibPartCount, &count);
        return count;
    }
    int32_t Search(kvsdk::LibPartRecord* rec) const
    {
        return Call<kvsdk::SearchLibPartFn>(kvsdk::kSlotSearchLibPart, rec, 0);
    }
    int32_t GetLibPart(kvsdk::LibPartRecord* rec) const
    {
        return Call<kvsdk::GetLibPartFn>(kvsdk::kSlotGetLibPart, rec);
    }
    int32_t Section(int32_t index, uint32_t code, QBHandle* content) const
    {
        kvsdk::SectionHeader header{};
        header.sectType = code;
        *content = nullptr;
        return Call<kvsdk::GetLibPartSectionFn>(kvsdk::kSlotGetLibPartSection, index, &header, content);
    }
    // The section's content as text; "<error>" when it cannot be read.
    std::string SectionText(int32_t index, uint32_t code) const;
    int32_t UpdateSection(int32_t index, uint32_t code, const std::string& text) const;
    int32_t Request(int slot, uint32_t opCode, intptr_t arg1, intptr_t arg2) const
    {
        return Call<kvsdk::RequestFn>(slot, opCode, arg1, arg2);
    }

    const kvsdk::HostCallTable& Table() const { return table_; }
    int32_t Token() const { return token_; }

private:
    kvsdk::HostCallTable table_;
    int32_t token_;
};

// A cleared record with one key set.
kvsdk::LibPartRecord RecordWithFileName(const std::string& cp1252Name);
kvsdk::LibPartRecord RecordWithUnID(const std::string& unID);
kvsdk::LibPartRecord RecordWithParent(const std::string& parentUnID, int32_t start);
// Deletes the record's location and clears the field.
void DropLocation(kvsdk::LibPartRecord* rec);

} // namespace kvtest
