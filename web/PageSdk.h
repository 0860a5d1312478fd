// PageSdk: the web host's link to the platform SDK stand-in written in the
// page's JavaScript (web/shell/quillo-sdk.js). Outgoing bridge envelopes go
// to the page's `QuilloSdk.onEnvelope(text)`; the page answers through the
// exported `quillo_post_envelope(text)`, which hands the text to
// MessageBridge::postFromPlatform, the same way the desktop stand-in and the
// socket peer answer. Direct SDK calls (the proxy class of the build: push
// and local notifications, installed apps, crash messages) are forwarded to
// `QuilloSdk.call(method, argsJson)`, whose JSON answer is the result.
// Depends on: engine/bridge (MessageBridge, SdkProxy, JsonValue), Emscripten.
//
// Main thread only. install() once before the application launches;
// uninstall() before the director is purged.
#pragma once

namespace web {

class PageSdk {
 public:
  static void install();
  static void uninstall();
};

}  // namespace web
