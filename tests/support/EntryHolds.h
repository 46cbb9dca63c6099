// Whether every hold on the catalogue's entries has ended: the count of holds is back
// at 0. EntriesHeld alone cannot tell a count gone below 0 (a hold ended twice) from
// none, and the next hold taken from there would not hold the entries.
#pragma once

#include <gtest/gtest.h>

#include "catalogue/CollMacroManager.h"
#include "catalogue/NestedCalls.h"

namespace kvtest {

inline ::testing::AssertionResult NoEntryHoldsLeft(CCollMacroManager& manager)
{
    if (manager.EntriesHeld())
        return ::testing::AssertionFailure() << "a hold on the catalogue's entries is still taken";
    const CCatalogueEntriesInUse probe(manager);  // from a count of 0, one hold holds them
    if (!manager.EntriesHeld())
        return ::testing::AssertionFailure() << "the count of holds on the catalogue's entries is below 0";
    return ::testing::AssertionSuccess();
}

} // namespace kvtest
