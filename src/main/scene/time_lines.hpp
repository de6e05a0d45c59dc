#pragma once
// The fixed time lines of the scene: walls, door, sky, and the camera flight.
#include <memory>
#include <vector>
#include <glm/glm.hpp>
#include "gvk/transform.hpp"
#include "scene/animation.hpp"

// The six scene time lines in the order left wall, right wall, front wall, back wall, door, sky.
std::vector<std::unique_ptr<AnimateableTransform>>
make_scene_time_lines(std::shared_ptr<gvk::transform> wallLeft, std::shared_ptr<gvk::transform> wallRight,
                      std::shared_ptr<gvk::transform> wallFront, std::shared_ptr<gvk::transform> wallBack,
                      std::shared_ptr<gvk::transform> door, std::shared_ptr<gvk::transform> sky);

// The 38-keyframe camera flight; its two look-at keyframes face `firstSpotlightTranslation`.
std::unique_ptr<AnimateableTransform> make_camera_flight(std::shared_ptr<gvk::transform> camera,
                                                         glm::vec3 firstSpotlightTranslation);
