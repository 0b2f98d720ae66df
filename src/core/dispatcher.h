#pragma once
// Every call into the core from a front end's event goes through a Dispatcher: it brings the
// core's clock up to date first (due ticks fire before the event), turns a store error into
// a message box and lets the program go on, then re-arms the next tick.
#include <functional>

namespace bw {

class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    virtual void Dispatch(const std::function<void()>& handler) = 0;
};

}  // namespace bw
