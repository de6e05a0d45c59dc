#pragma once
// Something the main loop drives every frame. Invokees run by ascending execution order; among equal
// orders, one added later runs first.
#include <string>

namespace gvk {

class invokee {
public:
    explicit invokee(std::string name = {});
    invokee(const invokee&) = delete;
    invokee& operator=(const invokee&) = delete;
    virtual ~invokee();

    virtual int execution_order() const { return 0; }
    virtual void initialize() {}
    virtual void fixed_update() {}
    virtual void update() {}
    virtual void render() {}
    virtual void render_gizmos() {}
    virtual void finalize() {}

    // Enable or disable updates, and renders too when `withRender` is set.
    virtual void enable(bool withRender = true);
    virtual void on_enable() {}
    virtual void disable(bool withRender = true);
    virtual void on_disable() {}

    bool is_enabled() const { return mEnabled; }
    bool is_render_enabled() const { return mRenderEnabled; }
    const std::string& name() const { return mName; }

private:
    std::string mName;
    bool mEnabled = true;
    bool mRenderEnabled = true;
};

}  // namespace gvk
