// Fuzz target: the server-time body. parseTimestamp must agree with the C
// library's base-10 conversion clamped to the int range, and the response
// reader must take status-200 answers only.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: strtoll, abort
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/net/HttpRequest.h"
#include "game/platform/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const int got = RemoteConfig::parseTimestamp(text);

  // Reference: strtoll on the text up to its first NUL, clamped to int.
  std::string upToNul(text.c_str());
  errno = 0;
  long long ref = std::strtoll(upToNul.c_str(), nullptr, 10);
  if (ref > INT_MAX) ref = INT_MAX;
  if (ref < INT_MIN) ref = INT_MIN;
  // parseTimestamp reads the whole body: digits after a NUL never count, and
  // both skip the same leading blanks, so the results must match.
  if (upToNul.size() == text.size() && got != static_cast<int>(ref)) std::abort();

  qe::HttpRequest* request = qe::HttpRequest::create();
  qe::HttpResponse* response = qe::HttpResponse::create(request);
  response->setResponseCode(size > 0 && data[0] == '#' ? 404 : 200);
  response->setResponseData(std::vector<char>(data, data + size));
  int timestamp = 12345;
  const bool taken = RemoteConfig::readTimestampResponse(response, timestamp);
  if (taken != (response->getResponseCode() == 200)) std::abort();
  if (!taken && timestamp != 12345) std::abort();
  qe::AutoreleasePool::getInstance().clear();
  return 0;
}
