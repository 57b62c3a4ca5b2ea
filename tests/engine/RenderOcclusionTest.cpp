// The occlusion buffer on its own (no GL): a wall 10 m wide and 4 m tall, 10 m ahead of an eye 2 m
// up, hides what stands wholly behind it and nothing that shows past its ends, over its top or
// through a gap (even one narrower than the buffer's pixels), nor anything at the near plane or
// seen where the near plane cuts a box open.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Occlusion.h"

using namespace tg;

namespace {

const Vec3 Eye(0, 2, 0);

glm::mat4 viewProj() {
    const glm::mat4 view = glm::lookAt(Eye, Vec3(0, 2, 1), Vec3(0, 1, 0));
    return glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 200.0f) * view;
}

// The unit cube scaled to `size` and moved to `center`.
glm::mat4 box(Vec3 center, Vec3 size) { return glm::scale(glm::translate(glm::mat4(1.0f), center), size); }

TEST(RenderOcclusionTest, AWallHidesOnlyWhatStandsWhollyBehindIt) {
    OcclusionBuffer buffer;
    buffer.begin(viewProj(), Eye, 0.3f);
    buffer.addBox(box({0, 2, 10}, {10, 4, 0.5f}));  // x -5..5, y 0..4
    ASSERT_EQ(buffer.boxes(), 1);
    struct Case {
        const char* what;
        Vec3 center;
        float radius;
        bool hidden;
    };
    const Case cases[] = {
        {"behind the middle of the wall", {0, 2, 20}, 0.5f, true},
        {"far behind, big", {0, 2, 60}, 3.0f, true},
        {"in front of the wall", {0, 2, 5}, 0.5f, false},
        {"past the wall's end", {14, 2, 20}, 0.5f, false},
        {"across the wall's end", {10.5f, 2, 20}, 1.0f, false},
        {"peeking over the top", {0, 6, 20}, 0.5f, false},
        {"touching the wall from behind", {0, 2, 10.6f}, 0.5f, true},
        {"through the wall", {0, 2, 10}, 0.5f, false},
        {"at the eye", {0, 2, 0.2f}, 0.5f, false},
        {"behind the eye", {0, 2, -20}, 0.5f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(buffer.hidden(c.center, c.radius), c.hidden) << c.what;
}

TEST(RenderOcclusionTest, ANarrowGapBetweenTwoWallsStillShowsWhatIsBehindIt) {
    OcclusionBuffer buffer;
    buffer.begin(viewProj(), Eye, 0.3f);
    buffer.addBox(box({-2.65f, 2, 10}, {4.7f, 4, 0.5f}));  // x -5..-0.3
    buffer.addBox(box({2.65f, 2, 10}, {4.7f, 4, 0.5f}));   // x 0.3..5
    EXPECT_FALSE(buffer.hidden({0, 2, 20}, 0.1f)) << "seen through the 0.6 m gap";
    EXPECT_TRUE(buffer.hidden({-5, 2, 20}, 0.3f)) << "behind the left wall";
}

TEST(RenderOcclusionTest, AGapNarrowerThanThePixelsStillShowsWhatIsBehindIt) {
    // 5 cm at 10 m is under one of the buffer's pixels, but several of the screen's: the walls'
    // edges fall either side of the middle pixels' centres, so both walls cover those centres.
    OcclusionBuffer buffer;
    buffer.begin(viewProj(), Eye, 0.3f);
    buffer.addBox(box({-2.5125f, 2, 10}, {4.975f, 4, 0.5f}));  // x -5..-0.025
    buffer.addBox(box({2.5125f, 2, 10}, {4.975f, 4, 0.5f}));   // x 0.025..5
    ASSERT_EQ(buffer.boxes(), 2);
    EXPECT_FALSE(buffer.hidden({0, 2, 20}, 0.01f)) << "seen through the 5 cm gap";
    EXPECT_TRUE(buffer.hidden({-3, 2, 20}, 0.3f)) << "behind the left wall";
    EXPECT_TRUE(buffer.hidden({3, 2, 20}, 0.3f)) << "behind the right wall";
}

TEST(RenderOcclusionTest, BoxesThatCannotHideAnythingHideNothing) {
    struct Case {
        const char* what;
        glm::mat4 box;
    };
    const Case cases[] = {
        // The eye stands inside it: every face is turned away, as the world draws it.
        {"a room around the eye", box({0, 2, 0}, {20, 6, 20})},
        // Its face towards the eye lies before the near plane: the world shows what is behind it.
        {"a wall the near plane cuts open", box({0, 2, 0.3f}, {10, 4, 0.4f})},
        {"a box flat to nothing", box({0, 2, 10}, {10, 4, 0})},
        {"a box of no numbers", box({0, 2, 10}, {std::nanf(""), 4, 0.5f})},
    };
    for (const Case& c : cases) {
        OcclusionBuffer buffer;
        buffer.begin(viewProj(), Eye, 0.3f);
        buffer.addBox(c.box);
        EXPECT_FALSE(buffer.hidden({0, 2, 20}, 0.5f)) << c.what;
    }
}

TEST(RenderOcclusionTest, AWallThatReachesBehindTheEyeStillHides) {
    // A street's wall to the left, from behind the camera to 30 m ahead.
    OcclusionBuffer buffer;
    buffer.begin(viewProj(), Eye, 0.3f);
    buffer.addBox(box({-4, 5, 10}, {0.5f, 10, 40}));  // x about -4, z -10..30
    EXPECT_TRUE(buffer.hidden({-12, 2, 15}, 1.0f)) << "a house behind the wall";
    EXPECT_FALSE(buffer.hidden({0, 1, 15}, 1.0f)) << "a car in the street";
    EXPECT_FALSE(buffer.hidden({-6, 2, 80}, 1.0f)) << "far down the street, seen past the wall's end";
}

TEST(RenderOcclusionTest, NothingIsHiddenWithoutBoxes) {
    OcclusionBuffer buffer;
    buffer.begin(viewProj(), Eye, 0.3f);
    EXPECT_FALSE(buffer.hidden({0, 2, 20}, 0.5f));
}

}  // namespace
