#pragma once
// A graphics pipeline with its layout and the render pass it was built for.
#include <vulkan/vulkan.hpp>
#include "avk/owning_resource.hpp"

namespace avk {

class graphics_pipeline_t {
public:
    graphics_pipeline_t(vk::Device device, vk::Pipeline pipeline, vk::PipelineLayout layout)
        : mDevice{device}, mPipeline{pipeline}, mLayout{layout}
    {
    }
    graphics_pipeline_t(graphics_pipeline_t&& o) noexcept : mDevice{o.mDevice}, mPipeline{o.mPipeline}, mLayout{o.mLayout}
    {
        o.mPipeline = nullptr;
        o.mLayout = nullptr;
    }
    graphics_pipeline_t& operator=(graphics_pipeline_t&&) = delete;
    ~graphics_pipeline_t()
    {
        if (mPipeline) mDevice.destroyPipeline(mPipeline);
        if (mLayout) mDevice.destroyPipelineLayout(mLayout);
    }
    vk::Pipeline handle() const { return mPipeline; }
    vk::PipelineLayout layout_handle() const { return mLayout; }

private:
    vk::Device mDevice;
    vk::Pipeline mPipeline;
    vk::PipelineLayout mLayout;
};
using graphics_pipeline = owning_resource<graphics_pipeline_t>;

}  // namespace avk
