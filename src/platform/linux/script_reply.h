#pragma once
// The pending answer to one page call: the web engine's reply handle and the script
// context the call's message arrived in, both held until the answer is sent.
//
// The answer value is built in that same context. The engine serialises reply values
// in the context they belong to and expects its own message context there; values
// from a context of the program's own left stale entries in the engine's string
// tables once that context's collector freed them, and a burst of calls then ended the
// program with a corrupted heap.

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/linux/gobject_handles.h"

namespace tavrin::platform::linux_desktop {

class ScriptReply {
 public:
  // Takes its own references on both.
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* message_context);
  ~ScriptReply();
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;

  // Hands the answer text to the page. Main thread only; later calls do nothing.
  void send(const std::string& text);

 private:
  WebKitScriptMessageReply* reply_;
  GObjectHandle<JSCContext> context_;
  bool sent_ = false;
};

}  // namespace tavrin::platform::linux_desktop
