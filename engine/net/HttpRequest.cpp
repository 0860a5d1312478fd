/*
 * Creates requests and responses already autoreleased, so a caller keeping one must retain it.
 */
#include "engine/net/HttpRequest.h"

namespace qe {

HttpRequest* HttpRequest::create() {
  auto* r = new HttpRequest();
  r->autorelease();
  return r;
}

HttpResponse* HttpResponse::create(HttpRequest* request) {
  auto* r = new HttpResponse(request);
  r->autorelease();
  return r;
}

}  // namespace qe
