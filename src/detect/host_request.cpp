#include "detect/host_request.h"

namespace tavrin::detect {

net::HttpRequest build_request(net::HttpMethod method, std::string_view base, std::string_view path,
                               net::QueryPairs query) {
  net::HttpRequest request;
  request.method = method;
  request.url = std::string(base) + std::string(path);
  request.query = std::move(query);
  return request;
}

}  // namespace tavrin::detect
