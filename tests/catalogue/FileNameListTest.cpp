// The full refresh's list of collected file names: letter case ignored, names compared
// as the catalogue stores them, and no exception when memory is short.
#include <gtest/gtest.h>

#include "FailingNew.h"
#include "catalogue/FileNameList.h"
#include "frame/BoundedCopy.h"

namespace cattest {
namespace {

SFileName Name(const char* text)
{
    SFileName name;
    mirelo::CopyText(name.name, text);
    return name;
}

TEST(FileNameList, FindsNamesWhateverTheirLetterCase)
{
    CFileNameList list;
    ASSERT_TRUE(list.Append(Name("Schrank Wei\xDF.qbm"), 7));
    ASSERT_TRUE(list.Append(Name("Regal-Container-mit-langem-Namen.qbm"), 3));  // stored cut to 31

    // The library index it was collected from, for the debug line of a second one.
    EXPECT_EQ(list.CollectedAt(Name("SCHRANK WEI\xDF.QBM")), 7);
    EXPECT_EQ(list.CollectedAt(Name("Regal-Container-mit-langem-Namen.qbm")), 3);
    EXPECT_EQ(list.CollectedAt(Name("Schrank Weis.qbm")), 0);
    EXPECT_TRUE(list.Contains(Name("SCHRANK WEI\xDF.QBM")));
    EXPECT_TRUE(list.Contains(Name("schrank wei\xDF.qbm")));
    EXPECT_FALSE(list.Contains(Name("Schrank Weis.qbm")));
    EXPECT_FALSE(list.Contains(Name("Schrank Wei\xDF.qb")));
    EXPECT_TRUE(list.Contains(Name("regal-container-mit-langem-namen-anders.qbm")));
}

// The look-up is made for every member of a refresh; it must answer without memory,
// and a name that cannot be recorded is reported, not thrown.
TEST(FileNameList, AnswersAndRefusesWithoutThrowingWhenMemoryIsShort)
{
    CFileNameList list;
    ASSERT_TRUE(list.Append(Name("Komponente-Lang-A.qbm"), 1));
    {
        const CStandardAllocationsFail noMemory;
        bool found = false;
        bool appended = true;
        EXPECT_NO_THROW(found = list.Contains(Name("KOMPONENTE-LANG-A.QBM")));
        EXPECT_NO_THROW(appended = list.Append(Name("Komponente-Lang-B.qbm"), 2));
        EXPECT_TRUE(found);
        EXPECT_FALSE(appended);
        EXPECT_TRUE(CStandardAllocationsFail::Refused());
    }
    EXPECT_FALSE(list.Contains(Name("Komponente-Lang-B.qbm")));
    EXPECT_TRUE(list.Append(Name("Komponente-Lang-B.qbm"), 2));
    EXPECT_TRUE(list.Contains(Name("Komponente-Lang-B.qbm")));
}

} // namespace
} // namespace cattest
