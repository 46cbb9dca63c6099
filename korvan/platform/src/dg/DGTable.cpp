/*
 * Fills one constant table with the dialog functions and points dgFt at it, so a call through dgFt
 * lands in the function of that name.
 */
#include "dg/DGCalls.h"

namespace kvplatform::dg {
namespace {

// The initializers must keep the order in which DGFunctionTable declares its members.
constexpr DGFunctionTable kTable = {
    .reserved0 = {},
    .Alert = Alert,
    .reserved22 = {},
    .ModalDialog = ModalDialog,
    .reserved27 = {},
    .ShowItem = ShowItem,
    .reserved140 = {},
    .PopupGetSelected = PopupGetSelected,
    .reserved167 = {},
    .PopupInsertEntry = PopupInsertEntry,
    .reserved244 = nullptr,
    .PopupDeleteEntry = PopupDeleteEntry,
    .reserved246 = nullptr,
    .PopupSetEntryText = PopupSetEntryText,
    .reserved248 = {},
    .PopupSetEntryValue = PopupSetEntryValue,
    .PopupGetEntryValue = PopupGetEntryValue,
    .PopupEnableDraw = PopupEnableDraw,
    .PopupDisableDraw = PopupDisableDraw,
};

} // namespace
} // namespace kvplatform::dg

const DGFunctionTable* const dgFt = &kvplatform::dg::kTable;
