#include "platform/linux/script_reply.h"

namespace tavrin::platform::linux_desktop {

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* message_context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(message_context))) {}

// An unsent reply is answered with undefined by the engine when its last reference goes.
ScriptReply::~ScriptReply() { webkit_script_message_reply_unref(reply_); }

void ScriptReply::send(const std::string& text) {
  if (sent_) return;
  sent_ = true;
  GObjectHandle<JSCValue> answer(jsc_value_new_string(context_.get(), text.c_str()));
  webkit_script_message_reply_return_value(reply_, answer.get());
}

}  // namespace tavrin::platform::linux_desktop
