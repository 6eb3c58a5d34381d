// A protocol record followed by a pointer to the object that serves it, so
// that a member called with This finds its object.
#pragma once

namespace sim {

template <typename Protocol, typename Owner>
struct ProtocolInstance {
  Protocol proto;  // first: a pointer to it is a pointer to the instance
  Owner *self;

  static Owner *From(Protocol *This) { return reinterpret_cast<ProtocolInstance *>(This)->self; }
};

}  // namespace sim
