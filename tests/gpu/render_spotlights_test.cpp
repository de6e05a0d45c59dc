// Four shadow-casting spotlights at once, each with its own shadow-map layer, over a plain floor
// with one box under each light; single-sampled and with four samples, validation on, read back.
// What each pixel should show is worked out from the scene's geometry alone: the camera ray
// through the pixel gives the floor point, from which follow the angle to each light's axis, the
// distance attenuation, the cosine at the floor, and whether rays to the light pass through a box.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include "gpu_test_support.hpp"
#include "gvk/material.hpp"
#include "render/render_targets.hpp"
#include "render_scene.hpp"
#include "scene/load_models.hpp"

using namespace rendertest;

namespace {

// The lights: 4 m above the floor, tilted from straight down towards +x so that the floor is
// sloped in each light's view (where a surface shadowing itself would show), cones of 0.8 and
// 0.4 rad full aperture. The shadow map's field of view is twice the inner angle, so it holds the
// whole outer cone.
constexpr int lightCount = 4;
constexpr float lightHeight = 4.0f;
constexpr float tilt = 0.35f;
constexpr float outerAngle = 0.8f;
constexpr float innerAngle = 0.4f;
constexpr float halfOuter = outerAngle * 0.5f;
constexpr float halfInner = innerAngle * 0.5f;
const glm::vec3 attenuation{1.0f, 0.1f, 0.01f};
const glm::vec3 lightAxis{std::sin(tilt), -std::cos(tilt), 0.0f};
// The floor's colour: white texture times this, no highlight, no glow.
constexpr float floorAlbedo = 0.8f;
const vk::Extent2D extent{480, 480};
// Straight above the middle of the four lit regions, looking down.
const glm::vec3 cameraPosition{0.0f, 7.5f, 0.0f};

// Each cone meets the floor over x from 0.2 m behind the light to 3.7 m ahead of it and up to
// 1.9 m to either side: two columns and two rows of regions, apart from one another.
glm::vec3 light_position(int k) { return glm::vec3{k % 2 == 0 ? -3.97f : 0.43f, lightHeight, k < 2 ? -2.1f : 2.1f}; }

glm::vec3 axis_on_floor(int k) { return light_position(k) + lightAxis * (lightHeight / std::cos(tilt)); }

// Box k hangs between light k and a floor point 0.45 m from the axis, in a direction turned by a
// quarter turn per light: the lights see the same floor, but each its own box in its own place, so
// that a light reading another light's layer shows its shadow in the wrong place.
constexpr float boxHalfSize = 0.12f;
glm::vec3 box_centre(int k)
{
    const float turn = 1.5707964f * static_cast<float>(k);
    const glm::vec3 target = axis_on_floor(k) + 0.45f * glm::vec3{std::cos(turn), 0.0f, std::sin(turn)};
    return light_position(k) + 0.55f * (target - light_position(k));
}

// A square face of half sizes `u` and `v` around `centre`, facing along u x v (counter-clockwise
// seen from that side).
void add_face(MeshData& m, glm::vec3 centre, glm::vec3 u, glm::vec3 v)
{
    const glm::vec3 n = glm::normalize(glm::cross(u, v));
    const auto first = static_cast<std::uint32_t>(m.positions.size());
    for (glm::vec2 c :
         {glm::vec2{-1.0f, -1.0f}, glm::vec2{1.0f, -1.0f}, glm::vec2{1.0f, 1.0f}, glm::vec2{-1.0f, 1.0f}}) {
        m.positions.push_back(centre + c.x * u + c.y * v);
        m.texCoords.push_back(c * 0.5f + 0.5f);
        m.normals.push_back(n);
        m.tangents.push_back(glm::normalize(u));
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(first + i);
}

void add_box(MeshData& m, glm::vec3 c, float h)
{
    const glm::vec3 x{h, 0.0f, 0.0f}, y{0.0f, h, 0.0f}, z{0.0f, 0.0f, h};
    add_face(m, c + x, y, z);
    add_face(m, c - x, z, y);
    add_face(m, c + y, z, x);
    add_face(m, c - y, x, z);
    add_face(m, c + z, x, y);
    add_face(m, c - z, y, x);
}

// The floor, 30 m square, as a sheet drawn from both sides: the shadow pass culls the faces that
// look at the light, so what the shadow map holds under the lit top is the sheet's own underside,
// at the same depth. Only the lookup's offset along the normal keeps the top from shadowing itself.
// Then the four boxes. All of it with material 0.
std::shared_ptr<Renderable> floor_and_boxes()
{
    MeshData m;
    add_face(m, glm::vec3{0.0f}, glm::vec3{0.0f, 0.0f, 15.0f}, glm::vec3{15.0f, 0.0f, 0.0f});
    add_face(m, glm::vec3{0.0f}, glm::vec3{15.0f, 0.0f, 0.0f}, glm::vec3{0.0f, 0.0f, 15.0f});
    for (int k = 0; k < lightCount; ++k) add_box(m, box_centre(k), boxHalfSize);
    m.materialIndex = 0;
    upload_mesh_data(m, gputest::queue(), gputest::main_window());
    gputest::finish_gpu_work();
    auto r = std::make_shared<Renderable>("floor and boxes", true);
    r->mMeshes.push_back(std::move(m));
    return r;
}

// Material 0 becomes plain: white texture (texture 0) times the floor colour, flat normals
// (texture 1), no bump, no highlight, no glow. The scene's other models, which use it, are hidden.
void make_material_zero_plain(glimmerhold_app& app)
{
    std::vector<gvk::gpu_material_record> records(app.mMaterialBuffer->size() / sizeof(gvk::gpu_material_record));
    ASSERT_FALSE(records.empty());
    app.mMaterialBuffer->read(records.data(), gputest::queue());
    auto& r = records[0];
    r.diffuseColor = glm::vec4{floorAlbedo, floorAlbedo, floorAlbedo, 1.0f};
    r.emissiveColor = glm::vec4{0.0f};
    r.bumpScaling = 0.0f;
    r.shininess = 0.0f;
    for (std::size_t slot = 0; slot < gvk::material_texture_slot_count; ++slot) {
        r.textureIndices[slot] = slot == gvk::normals_texture_slot ? 1 : 0;
        r.textureTransforms[slot] = glm::vec4{0.0f, 0.0f, 1.0f, 1.0f};
    }
    app.mMaterialBuffer->fill(records.data(), avk::sync_not_required());
}

// What the geometry says about one pixel.
struct expected_pixel {
    glm::vec3 point{0.0f};  // the floor point under the pixel's centre
    bool floor = false;     // the floor, and nothing else, under the whole pixel
    int light = -1;         // the light whose outer cone (widened by 0.03 rad) holds the point, or -1
    float angle = 0.0f;     // angle between that light's axis and the point, radians
    float unshaped = 0.0f;  // that light's cosine at the floor times its distance attenuation
    int blocked = 0;        // how many of five rays to that light pass through a box
};

class RenderSpotlights : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        scene_options o;
        o.msaa = GetParam();
        o.extent = extent;
        o.shadowMapSize = 1024;
        app = make_scene_app(o);
        for (auto& r : app->mRenderables) r->mVisible = false;
        app->mRenderables.push_back(floor_and_boxes());
        make_material_zero_plain(*app);
        // Only the four spotlights shine; they keep their own shadow-map layers 0 to 3.
        for (auto& l : app->mLights) l->mActive = l->mRecord.type == spotlightType;
        for (int k = 0; k < lightCount; ++k) {
            Light& l = *app->mSpotlights[static_cast<std::size_t>(k)];
            ASSERT_EQ(l.mShadowMapIndex, k);
            aim_spotlight(*app, static_cast<std::size_t>(k), light_position(k), light_position(k) + lightAxis);
            l.mPositionOffset = glm::vec3{0.0f};
            l.mColor = glm::vec3{1.0f};
            l.mIntensity = 1.0f;
            l.mOuterAngle = outerAngle;
            l.mInnerAngle = innerAngle;
            l.mAttenuation = attenuation;
            l.mRecord.falloff = 1.0f;
        }
        app->mCamera->set_translation(cameraPosition);
        app->mCamera->set_rotation(glm::angleAxis(-1.5707964f, glm::vec3{1.0f, 0.0f, 0.0f}));
        work_out_pixels();
        if (!HasFatalFailure() && GetParam() == 1) expect_geometry_in_the_g_buffer();
    }

    // Single-sampled, the G-buffer holds the floor points, colour and normal that the geometry gives.
    void expect_geometry_in_the_g_buffer()
    {
        run_frame(*app);
        auto& fb = *app->mMainFramebuffers.at(0);
        const auto position = float_pixels_of(fb.image_view_at(main_attachment::position).get_image());
        const auto normal = float_pixels_of(fb.image_view_at(main_attachment::normal).get_image());
        const auto albedo = pixels_of(fb.image_view_at(main_attachment::albedo).get_image());
        std::size_t floor = 0, off = 0;
        for (std::size_t p = 0; p < pixels.size(); ++p) {
            if (!pixels[p].floor) continue;
            ++floor;
            const bool ok = position[p].w > 0.5f && glm::length(glm::vec3{position[p]} - pixels[p].point) < 0.01f &&
                            normal[p].y > 0.999f && std::abs(albedo[p * 4] - floorAlbedo * 255.0f) <= 1.0f;
            off += ok ? 0 : 1;
        }
        ASSERT_GT(floor, pixels.size() * 9 / 10);
        ASSERT_EQ(off, 0u) << "floor pixels where the G-buffer differs from the geometry";
    }

    // The floor point seen through (x, y) of the framebuffer; false when the ray misses the floor.
    bool floor_point(const glm::mat4& toWorld, float x, float y, glm::vec3& out) const
    {
        const glm::vec2 ndc{x / extent.width * 2.0f - 1.0f, y / extent.height * 2.0f - 1.0f};
        const glm::vec4 n = toWorld * glm::vec4{ndc, 0.0f, 1.0f}, f = toWorld * glm::vec4{ndc, 1.0f, 1.0f};
        const glm::vec3 a = glm::vec3{n} / n.w, d = glm::vec3{f} / f.w - a;
        if (d.y >= 0.0f) return false;
        out = a - d * (a.y / d.y);
        return std::abs(out.x) < 15.0f && std::abs(out.z) < 15.0f;
    }

    void work_out_pixels()
    {
        const auto casters = shadow_casters(*app);
        const glm::mat4 toWorld = glm::inverse(app->mCamera->projection_matrix() *
                                               gvk::camera_view_transform(*app->mCamera));
        pixels.assign(static_cast<std::size_t>(extent.width) * extent.height, expected_pixel{});
        for (std::uint32_t y = 0; y < extent.height; ++y)
            for (std::uint32_t x = 0; x < extent.width; ++x) {
                expected_pixel& e = pixels[y * extent.width + x];
                const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                if (!floor_point(toWorld, cx, cy, e.point)) continue;
                e.floor = true;
                for (glm::vec2 c : {glm::vec2{0.0f}, glm::vec2{-0.5f, -0.5f}, glm::vec2{0.5f, -0.5f},
                                    glm::vec2{0.5f, 0.5f}, glm::vec2{-0.5f, 0.5f}}) {
                    glm::vec3 p;
                    e.floor = e.floor && floor_point(toWorld, cx + c.x, cy + c.y, p) &&
                              !segment_blocked(casters, cameraPosition, p);
                }
                for (int k = 0; k < lightCount; ++k) {
                    const glm::vec3 l = light_position(k), toPoint = e.point - l;
                    const float d = glm::length(toPoint);
                    const float angle = std::acos(std::clamp(glm::dot(toPoint / d, lightAxis), -1.0f, 1.0f));
                    if (angle > halfOuter + 0.03f) continue;
                    ASSERT_EQ(e.light, -1) << "the lit regions do not overlap";
                    e.light = k;
                    e.angle = angle;
                    e.unshaped = (l.y / d) / (attenuation.x + attenuation.y * d + attenuation.z * d * d);
                    const float r = 0.08f;
                    for (glm::vec3 off : {glm::vec3{0.0f}, glm::vec3{r, 0.0f, 0.0f}, glm::vec3{-r, 0.0f, 0.0f},
                                          glm::vec3{0.0f, 0.0f, r}, glm::vec3{0.0f, 0.0f, -r}})
                        e.blocked += segment_blocked(casters, e.point + off + glm::vec3{0.0f, 0.01f, 0.0f}, l) ? 1 : 0;
                }
            }
    }

    // One frame; the lit colour's mean of red, green and blue per pixel (0 to 255).
    std::vector<float> render(const std::string& shotName)
    {
        run_frame(*app);
        const auto lit = pixels_of(app->mMainFramebuffers.at(0)->image_view_at(main_attachment::litColor).get_image());
        save_png(shotName + "_msaa" + std::to_string(GetParam()), lit, extent);
        std::vector<float> out(lit.size() / 4);
        for (std::size_t p = 0; p < out.size(); ++p) out[p] = (lit[p * 4] + lit[p * 4 + 1] + lit[p * 4 + 2]) / 3.0f;
        return out;
    }

    // Brightness divided by the light's cosine and attenuation, relative to its median over the
    // unshadowed floor near the axis: the cone's share (1 inside the inner cone), and 0 where
    // the pixel is no floor lit by light `k`.
    std::vector<float> cone_share(const std::vector<float>& brightness, int k) const
    {
        std::vector<float> share(brightness.size(), 0.0f), nearAxis;
        for (std::size_t p = 0; p < pixels.size(); ++p) {
            const auto& e = pixels[p];
            if (!e.floor || e.light != k) continue;
            share[p] = brightness[p] / e.unshaped;
            if (e.blocked == 0 && e.angle < 0.5f * halfInner) nearAxis.push_back(share[p]);
        }
        EXPECT_GT(nearAxis.size(), 500u);
        if (nearAxis.empty()) return share;
        std::nth_element(nearAxis.begin(), nearAxis.begin() + nearAxis.size() / 2, nearAxis.end());
        const float median = nearAxis[nearAxis.size() / 2];
        EXPECT_GT(median, 0.0f) << "light " << k << " lights the floor near its axis";
        for (float& s : share) s = median > 0.0f ? s / median : 0.0f;
        return share;
    }

    scene_app app;
    std::vector<expected_pixel> pixels;
};

}  // namespace

// Each light's floor inside its inner cone: where rays to the light pass through its box, dark;
// where they pass through none, lit. Each box is in a different place relative to its light, so a
// light that reads another layer (or another light's matrix) puts the shadow in the wrong place.
TEST_P(RenderSpotlights, EachSpotlightIsShadowedThroughItsOwnLayer)
{
    const auto brightness = render("spotlights_shadows");
    for (int k = 0; k < lightCount; ++k) {
        SCOPED_TRACE("light " + std::to_string(k));
        const auto share = cone_share(brightness, k);
        std::size_t occluded = 0, occludedDark = 0, reached = 0, reachedLit = 0;
        for (std::size_t p = 0; p < pixels.size(); ++p) {
            const auto& e = pixels[p];
            if (!e.floor || e.light != k || e.angle > 0.9f * halfInner) continue;
            if (e.blocked == 5) {
                ++occluded;
                occludedDark += brightness[p] <= 2.0f ? 1 : 0;
            } else if (e.blocked == 0) {
                ++reached;
                reachedLit += share[p] > 0.9f ? 1 : 0;
            }
        }
        ASSERT_GT(occluded, 300u) << "the box's shadow lies inside the inner cone";
        ASSERT_GT(reached, 3000u);
        EXPECT_GT(static_cast<double>(occludedDark) / occluded, 0.99) << "the floor the box hides stays dark";
        EXPECT_GT(static_cast<double>(reachedLit) / reached, 0.99) << "the floor the light reaches is lit";
    }
}

// The radial profile of each cone: full inside the inner angle, nothing past the outer angle,
// between the two a share that falls with the angle, and a falloff that shapes it: raising the
// falloff of two of the lights darkens their band between the angles, leaves their inner cone as it
// was, and changes nothing of the other two.
TEST_P(RenderSpotlights, ConeEdgeLiesBetweenTheInnerAndOuterAngleShapedByTheFalloff)
{
    const auto before = render("spotlights_falloff_1");
    for (int k : {0, 2}) app->mSpotlights[static_cast<std::size_t>(k)]->mRecord.falloff = 4.0f;
    const auto after = render("spotlights_falloff_4_on_0_and_2");

    std::size_t outside = 0, outsideLit = 0;
    for (std::size_t p = 0; p < pixels.size(); ++p) {
        const auto& e = pixels[p];
        if (e.floor && (e.light < 0 || e.angle > halfOuter + 0.02f)) {
            ++outside;
            outsideLit += before[p] > 1.0f ? 1 : 0;
        }
    }
    ASSERT_GT(outside, pixels.size() / 4);
    EXPECT_EQ(outsideLit, 0u) << "outside the outer cones the floor stays dark";

    const float band = halfOuter - halfInner;
    for (int k = 0; k < lightCount; ++k) {
        SCOPED_TRACE("light " + std::to_string(k));
        const bool raised = k == 0 || k == 2;
        const auto share = cone_share(before, k);
        const auto shareAfter = cone_share(after, k);
        constexpr int bins = 20;
        std::vector<double> binSum(bins, 0.0);
        std::vector<std::size_t> binCount(bins, 0);
        std::size_t inner = 0, innerFull = 0, middle = 0, middlePartial = 0, darker = 0, unchanged = 0, lightPixels = 0;
        for (std::size_t p = 0; p < pixels.size(); ++p) {
            const auto& e = pixels[p];
            if (!e.floor || e.light != k) continue;
            ++lightPixels;
            unchanged += before[p] == after[p] ? 1 : 0;
            if (e.blocked != 0) continue;
            if (e.angle < 0.9f * halfInner) {
                ++inner;
                innerFull += std::abs(share[p] - 1.0f) < 0.04f && std::abs(after[p] - before[p]) <= 1.0f ? 1 : 0;
            } else if (e.angle > halfInner + 0.25f * band && e.angle < halfOuter - 0.25f * band) {
                ++middle;
                middlePartial += share[p] > 0.05f && share[p] < 0.95f ? 1 : 0;
                darker += shareAfter[p] < share[p] - 0.05f ? 1 : 0;
            }
            if (e.angle < halfOuter) {
                const int b = static_cast<int>(e.angle / halfOuter * bins);
                binSum[static_cast<std::size_t>(b)] += share[p];
                ++binCount[static_cast<std::size_t>(b)];
            }
        }
        ASSERT_GT(inner, 3000u);
        ASSERT_GT(middle, 3000u);
        EXPECT_GT(static_cast<double>(innerFull) / inner, 0.99) << "inside the inner cone the cone takes nothing";
        EXPECT_GT(static_cast<double>(middlePartial) / middle, 0.99) << "between the angles the cone takes a part";
        if (raised) {
            EXPECT_GT(static_cast<double>(darker) / middle, 0.99) << "a higher falloff darkens the band";
        } else {
            EXPECT_EQ(unchanged, lightPixels) << "the other lights' falloff changes nothing here";
        }
        // Falls with the angle: each bin's mean share at most a little above the one before.
        double previous = 2.0;
        for (int b = 0; b < bins; ++b) {
            if (binCount[static_cast<std::size_t>(b)] < 50) continue;
            const double mean = binSum[static_cast<std::size_t>(b)] / binCount[static_cast<std::size_t>(b)];
            EXPECT_LE(mean, previous + 0.02) << "angle bin " << b;
            previous = mean;
        }
    }
}

// The floor faces every light, sloped in its view; its shadow map holds the floor's own underside
// at the same depth. Inside the inner cones, away from the boxes' shadows, the floor is smooth: each
// pixel equals the mean of its four neighbours within a level or so (acne would stripe it).
TEST_P(RenderSpotlights, LitFloorFacingTheLightsShowsNoStriping)
{
    const auto brightness = render("spotlights_acne");
    std::vector<bool> outside(pixels.size());
    for (std::size_t p = 0; p < pixels.size(); ++p) {
        const auto& e = pixels[p];
        outside[p] = !e.floor || e.light < 0 || e.blocked != 0 || e.angle > 0.9f * halfInner;
    }
    const auto toOutside = chessboard_distance(outside, extent);
    const int w = static_cast<int>(extent.width);
    std::size_t count = 0, rough = 0;
    double sum = 0.0;
    for (std::size_t p = 0; p < pixels.size(); ++p) {
        if (toOutside[p] < 3) continue;
        const int q = static_cast<int>(p);
        const float h = std::abs(
            brightness[p] -
            0.25f * (brightness[static_cast<std::size_t>(q - 1)] + brightness[static_cast<std::size_t>(q + 1)] +
                     brightness[static_cast<std::size_t>(q - w)] + brightness[static_cast<std::size_t>(q + w)]));
        ++count;
        sum += h;
        rough += h > 2.5f ? 1 : 0;
    }
    ASSERT_GT(count, 4u * 3000u);
    EXPECT_LT(sum / count, 0.75) << "mean difference to the neighbours' mean";
    EXPECT_LT(static_cast<double>(rough) / count, 0.005) << "pixels more than 2.5 levels off their neighbours";
}

INSTANTIATE_TEST_SUITE_P(Msaa, RenderSpotlights, testing::Values(1, 4),
                         [](const testing::TestParamInfo<int>& i) { return "msaa" + std::to_string(i.param); });
