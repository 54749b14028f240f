#pragma once
// One request tried on each host of the mirror order until a host gives a decodable
// answer. Every failure moves on to the next host; the last failure is returned when
// all of them failed.

#include <array>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "detect/lookup_error.h"
#include "platform/https_client.h"

namespace tavrin::detect {

// The base of the host in turn joined with the path, and the query pairs in order.
platform::HttpRequest build_request(platform::HttpMethod method, std::string_view base, std::string_view path,
                                    platform::QueryPairs query = {});

struct HostCall {
  platform::HttpMethod method = platform::HttpMethod::Get;
  std::string path;
  platform::QueryPairs query;
  std::string json_body;
  std::string_view label;
};

template <class Decode>
auto ask_hosts_in_order(platform::HttpsClient& http, const std::array<const std::string*, 2>& bases,
                        const HostCall& call, Decode decode) -> decltype(decode(std::string_view{})) {
  LookupError last{.kind = LookupError::Kind::Transport, .text = "no host to ask", .status = 0, .label = call.label};
  for (const std::string* base : bases) {
    platform::HttpRequest request = build_request(call.method, *base, call.path, call.query);
    request.json_body = call.json_body;
    platform::HttpResult reply = [&]() -> platform::HttpResult {
      try {
        return http.send(request);
      } catch (const std::exception& error) {
        return tl::unexpected(platform::HttpError{error.what()});
      } catch (...) {
        return tl::unexpected(platform::HttpError{"unknown failure in the HTTPS client"});
      }
    }();
    if (!reply) {
      last = lookup_error_from_http(reply.error());
      continue;
    }
    if (reply->status < 200 || reply->status > 299) {
      last = LookupError{.kind = LookupError::Kind::Status, .text = {}, .status = reply->status, .label = call.label};
      continue;
    }
    auto decoded = decode(std::string_view(reply->body));
    if (decoded) return decoded;
    last = decoded.error();
  }
  last.label = call.label;
  return tl::unexpected(last);
}

}  // namespace tavrin::detect
