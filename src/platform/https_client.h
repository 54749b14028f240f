#pragma once
// The blocking HTTPS client the look-up talks through. The core sees only this
// interface; the composition root hands it the libcurl adapter (platform/curl).

#include <string>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

namespace tavrin::platform {

enum class HttpMethod { Get, Post };

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  // Base and path, without the query.
  std::string url;
  // Appended as "?k=v&k=v" in this order, each part percent-encoded.
  QueryPairs query;
  // A JSON body for POST; sent with content type "application/json".
  std::string json_body;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// A request that got no complete reply: refused URL, no connection, time-out, a body
// over the size limit and the like. `text` says which, for the developer.
struct HttpError {
  std::string text;
};

using HttpResult = tl::expected<HttpResponse, HttpError>;

class HttpsClient {
 public:
  virtual ~HttpsClient() = default;
  // Runs the request on the calling thread and blocks it. Safe to call from several
  // threads at once.
  virtual HttpResult send(const HttpRequest& request) = 0;
};

}  // namespace tavrin::platform
