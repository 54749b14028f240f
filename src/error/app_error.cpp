/*
 * Maps each error kind to its texts: a detailed one for the log, a fixed code and a short message
 * for the user. The payload goes into the log text and the kind text but not into the user
 * message, and to_page_error is where the two sides meet, logging the detail and returning only
 * message and code. A new kind needs a branch in each switch, a name in the table and a decision
 * on whether it carries text.
 */
#include "error/app_error.h"

#include "diagnostics/log.h"
#include "diagnostics/quoted.h"
#include "identity/identity.h"

namespace tavrin {
namespace {

// Indexed by the enum's value, so the order must match ErrorKind exactly: NoDisplay is 0 and
// Runtime is 7. A kind added without a name here would read past the end.
constexpr std::string_view kind_names[] = {"NoDisplay",  "EmptyRegion",  "Capture",        "Recognition",
                                           "NoUsername", "ModelMissing", "UpdateRejected", "Runtime"};

bool carries_text(ErrorKind kind) {
  return kind != ErrorKind::NoDisplay && kind != ErrorKind::EmptyRegion && kind != ErrorKind::NoUsername;
}

const std::string& update_rejected_message() {
  // Built on first use and kept until the program ends, because user_message returns a view: a
  // view of a temporary string would dangle.
  static const std::string message =
      "This update can't install by itself. Download it from " + std::string(identity::download_host) + ".";
  return message;
}

}  // namespace

std::string AppError::log_text() const {
  switch (kind_) {
    case ErrorKind::NoDisplay:
      return "no display contains the cursor";
    case ErrorKind::EmptyRegion:
      return "the capture region collapsed to nothing";
    case ErrorKind::Capture:
      return "screen capture failed: " + payload_;
    case ErrorKind::Recognition:
      return "recognizer failed: " + payload_;
    case ErrorKind::NoUsername:
      return "No username found near the cursor";
    case ErrorKind::ModelMissing:
      return "model file missing: " + payload_;
    case ErrorKind::UpdateRejected:
      return "update signature rejected: " + payload_;
    case ErrorKind::Runtime:
      return payload_;
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new kind is left without a branch.
  return payload_;
}

std::string_view AppError::code() const {
  switch (kind_) {
    case ErrorKind::NoDisplay:
      return "E_DISPLAY";
    case ErrorKind::EmptyRegion:
      return "E_REGION";
    case ErrorKind::Capture:
      return "E_CAPTURE";
    case ErrorKind::Recognition:
      return "E_RECOGNITION";
    case ErrorKind::NoUsername:
      return "E_NO_USERNAME";
    case ErrorKind::ModelMissing:
      return "E_MODEL";
    case ErrorKind::UpdateRejected:
      return "E_UPDATE_SIGNATURE";
    case ErrorKind::Runtime:
      return "E_RUNTIME";
  }
  return "E_RUNTIME";
}

// Kinds that call for the same action from the user share a message; the code still tells them
// apart.
std::string_view AppError::user_message() const {
  switch (kind_) {
    case ErrorKind::NoDisplay:
    case ErrorKind::EmptyRegion:
      return "Move your cursor onto a screen and try again.";
    case ErrorKind::Capture:
      return "Your screen couldn't be read. Check screen recording access.";
    case ErrorKind::Recognition:
    case ErrorKind::ModelMissing:
      return "The name reader isn't working. Reinstall Tavrin if this keeps happening.";
    case ErrorKind::NoUsername:
      return "No username found near the cursor.";
    case ErrorKind::UpdateRejected:
      return update_rejected_message();
    case ErrorKind::Runtime:
      return "Something went wrong. Try again.";
  }
  return "Something went wrong. Try again.";
}

std::string AppError::kind_text() const {
  std::string out(kind_names[static_cast<int>(kind_)]);
  // Decided by the kind, not by whether the payload is empty: a Runtime error without text gives
  // Runtime(""), while NoDisplay gives just its name.
  if (carries_text(kind_)) out += "(" + diagnostics::quoted(payload_) + ")";
  return out;
}

// Callable only on a temporary or a moved error, which marks the error as used up here. An
// EmptyRegion error returns "Move your cursor onto a screen and try again. (E_REGION)".
std::string AppError::to_page_error() && {
  diagnostics::warn("jix_lumiro_lib::error", log_text(), {diagnostics::text_field("code", code())});
  std::string rejection(user_message());
  rejection += " (";
  rejection += code();
  rejection += ")";
  return rejection;
}

}  // namespace tavrin
