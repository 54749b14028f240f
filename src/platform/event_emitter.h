#pragma once
// Events from the native side to a page, addressed by window label ("main",
// "overlay", "panel"). The desktop shell delivers them; a failure to deliver is the
// shell's to log, never the sender's to handle.

#include <string>
#include <string_view>

namespace tavrin::platform {

class EventEmitter {
 public:
  virtual ~EventEmitter() = default;
  // `json_payload` is the event's payload in compact JSON.
  virtual void emit_to(std::string_view window_label, std::string_view event, std::string json_payload) = 0;
};

}  // namespace tavrin::platform
