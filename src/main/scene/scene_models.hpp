#pragma once
// The fourteen models of the scene in load order, with their shadow flags. Header-only and free of
// other project headers, so that tests which do not link the program can read it too.
#include <array>
#include <cstddef>

struct SceneModel {
    const char* path;  // relative to the working directory
    bool castsShadow;
};

// Places of the models in the table (and in the application's Renderable list).
namespace scene_model {
enum : std::size_t {
    base,
    ceiling,
    wallRight,
    wallLeft,
    wallFront,
    wallBack,
    door,
    sky,
    bulb,
    firstSpotlight,  // four spotlight fixtures follow one another
    speakers = firstSpotlight + 4,
    count
};
}  // namespace scene_model

inline constexpr std::array<SceneModel, scene_model::count> sceneModels{{
    {"assets/scene_base.gltf", true},
    {"assets/ceiling.gltf", true},
    {"assets/wall_right.gltf", true},
    {"assets/wall_left.gltf", true},
    {"assets/wall_front.gltf", true},
    {"assets/wall_back.gltf", true},
    {"assets/door.gltf", true},
    {"assets/sky.gltf", true},
    {"assets/emissive_sphere.gltf", true},
    {"assets/spotlight.gltf", false},
    {"assets/spotlight.gltf", false},
    {"assets/spotlight.gltf", false},
    {"assets/spotlight.gltf", false},
    {"assets/speakers.gltf", true},
}};
