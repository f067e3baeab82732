/*
 * Checks the classing of an image as portrait (0), landscape (1), square (2) or undefined (255)
 * from its stored width, height and orientation code. It also checks the text shown for each class
 * and the mapping from a rotation choice index to an orientation code.
 */
#include "foundation/LibGenOrientation.h"

#include <gtest/gtest.h>

namespace {

TEST(LibGenOrientation, ClassFollowsTheAxesAsShown)
{
    struct Case {
        int32_t width, height, orientation;
        uint8_t expected;
    } const cases[] = {
        {4000, 3000, 1, 1}, {4000, 3000, 3, 1}, {3000, 4000, 1, 0},
        {4000, 3000, 6, 0}, {4000, 3000, 8, 0}, {4000, 3000, 5, 0}, {4000, 3000, 7, 0}, {3000, 4000, 6, 1},
        {4000, 3000, 2, 1}, {4000, 3000, 4, 1}, {3000, 4000, 2, 0}, // a mirror does not swap the axes
        {4000, 3000, 9, 0},
        {0, 3000, 1, 255}, {4000, 0, 1, 255}, {4000, 3000, 0, 255}, {500, 500, 6, 2},
    };
    // Codes 5 to 8 swap the axes, so 4000x3000 with code 6 is portrait and 3000x4000 with code 6
    // is landscape. The unknown code 9 gives 0. A zero side or code 0 gives 255, and equal sides
    // give 2 even under a swap.
    for (const Case& c : cases)
        EXPECT_EQ(ImageOrientationClass(c.width, c.height, c.orientation), c.expected)
            << c.width << "x" << c.height << " code " << c.orientation;
}

TEST(LibGenOrientation, TextsAndRotationCodes)
{
    EXPECT_EQ(OrientationClassText(0), QStringLiteral("Portrait"));
    EXPECT_EQ(OrientationClassText(1), QStringLiteral("Landscape"));
    EXPECT_EQ(OrientationClassText(2), QStringLiteral("Square"));
    EXPECT_EQ(OrientationClassText(255), QStringLiteral("Undefined"));
    EXPECT_EQ(OrientationClassText(3), QStringLiteral("Unexpected value!!!"));

    const int32_t codes[] = {1, 8, 6, 3};
    // Choices 0 to 3 map to codes 1, 8, 6 and 3 in that order; any index outside 0 to 3 gives 0.
    for (int32_t choice = 0; choice < 4; ++choice)
        EXPECT_EQ(RotationIndexToOrientation(choice), codes[choice]);
    EXPECT_EQ(RotationIndexToOrientation(4), 0);
    EXPECT_EQ(RotationIndexToOrientation(-1), 0);
}

} // namespace
