#pragma once
// Why one request to one host gave no usable answer. Internal: the look-up only needs
// it to decide whether to try the next host and what to remember; it is never shown.

#include <string>
#include <string_view>

#include "platform/https_client.h"

namespace tavrin::detect {

struct LookupError {
  enum class Kind {
    // The request got no complete reply: no connection, time-out, refused URL, ...
    Transport,
    // The host answered with a status outside 200 to 299.
    Status,
    // The reply was not the JSON the request expects.
    Decode,
  };

  Kind kind = Kind::Transport;
  std::string text;
  long status = 0;
  // Which request: "users.usernames", "users.profile", "thumbnails.avatar-headshot".
  std::string_view label;

  bool is_status(long code) const { return kind == Kind::Status && status == code; }
};

inline LookupError lookup_error_from_http(const platform::HttpError& error) {
  return LookupError{.kind = LookupError::Kind::Transport, .text = error.text, .status = 0, .label = {}};
}

inline LookupError decode_error(std::string text) {
  return LookupError{.kind = LookupError::Kind::Decode, .text = std::move(text), .status = 0, .label = {}};
}

}  // namespace tavrin::detect
