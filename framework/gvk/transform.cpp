/*
 * Keeps an object's pose and its place in a parent-child tree. The local matrix is cached, while
 * the global one is computed on each call by walking up the parents, so a moved parent needs no
 * notice to its children.
 */
#include "gvk/transform.hpp"
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace gvk {

transform::transform(glm::vec3 translation, glm::quat rotation, glm::vec3 scale)
    : mTranslation{translation}, mRotation{rotation}, mScale{scale}
{
    update_local_matrix();
}

// The enable_shared_from_this base starts empty: the copy belongs to no shared_ptr yet.
transform::transform(const transform& other)
    : std::enable_shared_from_this<transform>{}, mTranslation{other.mTranslation}, mRotation{other.mRotation},
      mScale{other.mScale}, mMatrix{other.mMatrix}, mParent{other.mParent}
{
}

transform& transform::operator=(const transform& other)
{
    if (this != &other) {
        mTranslation = other.mTranslation;
        mRotation = other.mRotation;
        mScale = other.mScale;
        mMatrix = other.mMatrix;
        mParent = other.mParent;
    }
    return *this;
}

transform::~transform() = default;

void transform::update_local_matrix()
{
    // Read from the right: scale, then rotate, then translate, so the translation is not scaled or
    // turned.
    mMatrix = glm::translate(glm::mat4{1.0f}, mTranslation) * glm::mat4_cast(mRotation) *
              glm::scale(glm::mat4{1.0f}, mScale);
}

glm::mat4 transform::global_matrix() const { return mParent ? mParent->global_matrix() * mMatrix : mMatrix; }

glm::vec3 transform::front() const { return mRotation * glm::vec3{0.0f, 0.0f, -1.0f}; }
glm::vec3 transform::up() const { return mRotation * glm::vec3{0.0f, 1.0f, 0.0f}; }
glm::vec3 transform::right() const { return mRotation * glm::vec3{1.0f, 0.0f, 0.0f}; }

void transform::attach(const std::shared_ptr<transform>& parent, const std::shared_ptr<transform>& child)
{
    if (!child) return;
    if (child->mParent) {
        auto& siblings = child->mParent->mChildren;
        // The child leaves its old parent's list before mParent changes, since that assignment may
        // destroy the old parent.
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                      [&](const std::weak_ptr<transform>& w) { return w.lock() == child; }),
                       siblings.end());
    }
    // Children own their parent, while parents hold weak pointers, which avoids an ownership
    // cycle.
    child->mParent = parent;
    if (parent) parent->mChildren.push_back(child);
}

}  // namespace gvk
