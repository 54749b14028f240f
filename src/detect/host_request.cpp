/*
 * Joins base and path with no separator, so any slash between them must come from one of the two
 * strings.
 */
#include "detect/host_request.h"

namespace tavrin::detect {

platform::HttpRequest build_request(platform::HttpMethod method, std::string_view base, std::string_view path,
                                    platform::QueryPairs query) {
  platform::HttpRequest request;
  request.method = method;
  request.url = std::string(base) + std::string(path);
  request.query = std::move(query);
  return request;
}

}  // namespace tavrin::detect
