// The plan file and the selection.
#include <gtest/gtest.h>

#include "kvhost/services/Plan.h"

namespace {

using kvhost::Plan;

// A line holds the kind, the name, three numbers for the position, three for the size and an
// optional star for selected. Quotes are needed only around a name with a blank.
TEST(PlanTest, ReadsElementsWithQuotedNamesAndSelectionMarks)
{
    Plan plan;
    std::string error;
    ASSERT_TRUE(Plan::Parse("# Erdgeschoss\n"
                            "Wand  \"Wand Nord\"  0 0 0  4 0.3 2.6  *\n"
                            "\n"
                            "Tisch Esstisch  1.2 1.0 0  1.6 0.9 0.75\n"
                            "St\xC3\xBCtze S1  -1 -1 0  0.2 0.2 3 *\n",
                            "erdgeschoss.plan", &plan, &error))
        << error;
    ASSERT_EQ(plan.Elements().size(), 3u);
    EXPECT_EQ(plan.Elements()[0].name, "Wand Nord");
    EXPECT_TRUE(plan.Elements()[0].selected);
    EXPECT_FALSE(plan.Elements()[1].selected);
    auto extent = plan.SelectionExtent();
    ASSERT_TRUE(extent);
    EXPECT_DOUBLE_EQ(extent->minX, -1);
    // Only the starred wall and column count. In x they reach from -1 to 4, which is 5; in y from
    // -1 to 0.3, which is 1.3; in z from 0 to 3, the column being taller than the wall.
    EXPECT_DOUBLE_EQ(extent->SizeX(), 5);
    EXPECT_DOUBLE_EQ(extent->SizeY(), 1.3);
    EXPECT_DOUBLE_EQ(extent->SizeZ(), 3);
}

TEST(PlanTest, AFaultyLineIsNamedWithFileAndLine)
{
    // One fault each: an open quote, a number too few, a word for a number, a negative size and a
    // second star.
    const char* faulty[] = {
        "Wand \"Wand Nord 0 0 0 1 1 1\n",
        "Wand Nord 0 0 0 1 1\n",
        "Wand Nord 0 0 zero 1 1 1\n",
        "Wand Nord 0 0 0 1 -1 1\n",
        "Wand Nord 0 0 0 1 1 1 * *\n",
    };
    for (const char* line : faulty) {
        Plan plan;
        std::string error;
        EXPECT_FALSE(Plan::Parse(std::string("# Kopf\n") + line, "p.plan", &plan, &error)) << line;
        EXPECT_EQ(error.rfind("p.plan:2: ", 0), 0u) << error;
    }
}

TEST(PlanTest, SelectingByNumberOrNameReplacesTheSelectionOrChangesNothing)
{
    Plan plan;
    plan.Add({"Wand", "Wand Nord", 0, 0, 0, 1, 1, 1, true});
    plan.Add({"Tisch", "Esstisch", 0, 0, 0, 1, 1, 1, false});
    plan.Add({"Stuhl", "Stuhl", 0, 0, 0, 1, 1, 1, false});
    std::string error;
    // Numbers count from 1, so "3" is the chair. The wall, selected until now, is dropped.
    ASSERT_TRUE(plan.Select({"Esstisch", "3"}, &error)) << error;
    EXPECT_EQ(plan.Selected().size(), 2u);
    EXPECT_FALSE(plan.Elements()[0].selected);

    // "1" alone would be valid, but the unknown name beside it must leave the earlier selection of
    // two untouched.
    EXPECT_FALSE(plan.Select({"1", "Sofa"}, &error));
    EXPECT_NE(error.find("Sofa"), std::string::npos);
    EXPECT_FALSE(plan.Select({"4"}, &error));
    EXPECT_EQ(plan.Selected().size(), 2u);

    plan.SelectNone();
    EXPECT_FALSE(plan.SelectionExtent());
}

} // namespace
