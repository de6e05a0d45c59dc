/*
 * Names invokees, switches them on and off, and removes them from the current composition on
 * destruction.
 */
#include "gvk/invokee.hpp"
#include <atomic>
#include "gvk/composition.hpp"

namespace gvk {

namespace {
std::atomic<int> gInvokeeCount{0};
}

invokee::invokee(std::string name) : mName{std::move(name)}
{
    // Named invokees use up a number too, so an unnamed one made second is "invokee #1".
    int n = gInvokeeCount++;
    if (mName.empty()) mName = "invokee #" + std::to_string(n);
}

invokee::~invokee()
{
    if (auto* c = current_composition()) c->remove_element(*this);
}

void invokee::enable(bool withRender)
{
    bool was = mEnabled;
    mEnabled = true;
    if (withRender) mRenderEnabled = true;
    // Called only on a real change, with the flags already updated.
    if (!was) on_enable();
}

void invokee::disable(bool withRender)
{
    bool was = mEnabled;
    mEnabled = false;
    if (withRender) mRenderEnabled = false;
    if (was) on_disable();
}

}  // namespace gvk
