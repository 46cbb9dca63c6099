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

void ReleaseParamList(QBHandle& params)
{
    if (params == nullptr)
        return;
    const BMSize count = BMGetHandleSize(params) / BMSize(sizeof(kvsdk::ParamRecord));
    for (BMSize i = 0; i < count; ++i) {
        auto* record = reinterpret_cast<kvsdk::ParamRecord*>(*params) + i;
        if (record->valueKind == kvsdk::kValueHandle)
            BMKillHandle(&record->value.handle);
    }
    BMKillHandle(&params);
    params = nullptr;
}

} // namespace mirelo
