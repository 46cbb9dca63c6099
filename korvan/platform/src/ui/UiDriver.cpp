/*
 * Keeps one driver pointer for the whole program, null until set.
 */
#include "kvplatform/UiDriver.h"

namespace KV {
namespace {

UiDriver* gDriver = nullptr;

} // namespace

void SetUiDriver(UiDriver* driver) { gDriver = driver; }
UiDriver* GetUiDriver() { return gDriver; }

} // namespace KV
