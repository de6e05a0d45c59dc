/*
 * Checks that a transform composes its local matrix in a fixed order and that attaching or
 * detaching a parent changes the child's global matrix.
 */
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include "gvk/transform.hpp"

TEST(Transform, LocalMatrixIsTranslationRotationScale)
{
    gvk::transform t;
    t.set_translation({1, 2, 3});
    t.set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3{0, 1, 0}));
    t.set_scale({2, 2, 2});
    // With w = 1 the translation applies too, so z ends at -2 + 3 = 1.
    glm::vec4 p = t.local_matrix() * glm::vec4{1, 0, 0, 1};
    // scale to (2,0,0), turn 90 degrees about +y to (0,0,-2), then move.
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
}

TEST(Transform, GlobalMatrixIsParentTimesLocal)
{
    auto parent = std::make_shared<gvk::transform>(glm::vec3{10, 0, 0});
    auto child = std::make_shared<gvk::transform>(glm::vec3{0, 5, 0});
    gvk::transform::attach(parent, child);
    // The parent is itself a root, so its local matrix serves as its global one.
    EXPECT_EQ(child->global_matrix(), parent->local_matrix() * child->local_matrix());
    EXPECT_EQ(parent->children().size(), 1u);
    // A null parent detaches the child.
    gvk::transform::attach(nullptr, child);
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(child->global_matrix(), child->local_matrix());
}
