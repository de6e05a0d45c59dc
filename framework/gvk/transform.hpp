#pragma once
// Placement of a scene object: translation, rotation quaternion, scale and an optional parent.
// Every setter rebuilds the local matrix at once, so matrices are current whenever they are read.
#include <memory>
#include <vector>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gvk {

class transform : public std::enable_shared_from_this<transform> {
public:
    transform(glm::vec3 translation = glm::vec3{0.0f}, glm::quat rotation = glm::quat{1.0f, 0.0f, 0.0f, 0.0f},
              glm::vec3 scale = glm::vec3{1.0f});
    // A copy takes the pose and the parent, but not the children.
    transform(const transform& other);
    transform& operator=(const transform& other);
    virtual ~transform();

    void set_translation(const glm::vec3& t)
    {
        mTranslation = t;
        update_local_matrix();
    }
    void set_rotation(const glm::quat& r)
    {
        mRotation = r;
        update_local_matrix();
    }
    void set_scale(const glm::vec3& s)
    {
        mScale = s;
        update_local_matrix();
    }

    const glm::vec3& translation() const { return mTranslation; }
    const glm::quat& rotation() const { return mRotation; }
    const glm::vec3& scale() const { return mScale; }

    // Local matrix = T * R * S, rebuilt from the three values.
    void update_local_matrix();
    const glm::mat4& local_matrix() const { return mMatrix; }
    // Parent's global matrix times the local one.
    glm::mat4 global_matrix() const;

    // Axes of the local frame in world terms (rotation applied to the unit axes).
    glm::vec3 front() const;  // local -z
    glm::vec3 up() const;     // local +y
    glm::vec3 right() const;  // local +x

    bool has_parent() const { return static_cast<bool>(mParent); }
    const std::shared_ptr<transform>& parent() const { return mParent; }
    const std::vector<std::weak_ptr<transform>>& children() const { return mChildren; }
    // Attaches `child` below `parent` (either may be null to detach).
    static void attach(const std::shared_ptr<transform>& parent, const std::shared_ptr<transform>& child);

protected:
    glm::vec3 mTranslation;
    glm::quat mRotation;
    glm::vec3 mScale;
    glm::mat4 mMatrix{1.0f};
    std::shared_ptr<transform> mParent;
    std::vector<std::weak_ptr<transform>> mChildren;
};

}  // namespace gvk
