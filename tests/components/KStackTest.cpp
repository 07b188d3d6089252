#include "components/KStack.h"

#include <gtest/gtest.h>

TEST(KStack, GivesTheLastFirstAndThenEmptyStrings)
{
    KStack stack;
    stack.Push("cleared");
    stack.Clear();
    stack.Push("");
    stack.Push("top");
    EXPECT_EQ(stack.Pop(), "top");
    EXPECT_FALSE(stack.IsEmpty());
    EXPECT_EQ(stack.Pop(), "");
    EXPECT_EQ(stack.Pop(), "");
    EXPECT_TRUE(stack.IsEmpty());
}
