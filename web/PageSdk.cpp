/*
 * Connects the engine's message bridge and its SDK proxy to a JavaScript object in the page.
 * install() sets up two routes out: envelopes pass to the page as plain text with no return value,
 * while proxy methods go through callPage, which sends JSON and waits for a JSON answer. Replies
 * to envelopes come back separately, through the exported function at the end.
 */
#include "web/PageSdk.h"

#include <emscripten/emscripten.h>

#include <cstdlib>  // Required for: free
#include <memory>
#include <string>

#include "engine/base/Value.h"
#include "engine/bridge/BridgeTransport.h"
#include "engine/bridge/JsonValue.h"
#include "engine/bridge/MessageBridge.h"
#include "engine/bridge/SdkProxy.h"
#include "quillo/BuildSettings.h"  // Required for: kSdkProxyClass

namespace web {
namespace {

// clang-format off (the JavaScript is stringified by the preprocessor: no
// comments, and == in place of ===)
EM_JS(void, quillo_page_envelope, (const char* text), {
  const sdk = globalThis.QuilloSdk;
  if (sdk && sdk.onEnvelope) sdk.onEnvelope(UTF8ToString(text));
});
// clang-format on

// The JSON answer of QuilloSdk.call in a malloc'd buffer, or null.
// clang-format off
EM_JS(char*, quillo_page_call, (const char* method, const char* args), {
  const sdk = globalThis.QuilloSdk;
  if (!sdk || !sdk.call) return 0;
  const answer = sdk.call(UTF8ToString(method), UTF8ToString(args));
  return answer == undefined ? 0 : stringToNewUTF8(JSON.stringify(answer));
});
// clang-format on

qe::Value callPage(const char* method, const qe::ValueVector& args) {
  // The arguments travel as one JSON array, so a single string argument "abc" is sent as ["abc"].
  const std::string json = qe::jsonFromValue(qe::Value(args));
  char* answer = quillo_page_call(method, json.c_str());
  // Stays a default Value when the page has no SDK object, or when its answer is undefined or null
  // (the == test matches both).
  qe::Value result;
  if (answer) {
    qe::valueFromJson(answer, result);
    std::free(answer);
  }
  return result;
}

}  // namespace

void PageSdk::install() {
  qe::MessageBridge::getInstance()->setTransport(std::make_unique<qe::InProcessBridgeTransport>(
      [](const std::string& text) { quillo_page_envelope(text.c_str()); }));

  // The getter registered below captures this shared pointer, so the object outlives install() and
  // every lookup returns the same instance.
  auto instance = std::make_shared<qe::SdkObject>();
  // Signatures are JNI descriptors: (Ljava/lang/String;)Z takes a string and returns a boolean, V
  // returns nothing.
  const struct {
    const char* name;
    const char* signature;
  } methods[] = {
      {"checkInstalledApp", "(Ljava/lang/String;)Z"},
      {"registerForPushNotifications", "()V"},
      {"deregisterForPushNotifications", "()V"},
      {"scheduleLocalNotification", "(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V"},
      {"unscheduleLocalNotifications", "(Ljava/lang/String;)V"},
      {"addCrashMessage", "(Ljava/lang/String;)V"},
  };
  for (const auto& m : methods) {
    instance->setMethod(m.name, m.signature,
                        [name = std::string(m.name)](const qe::ValueVector& args) {
                          return callPage(name.c_str(), args);
                        });
  }
  qe::SdkProxy::getInstance()->setStaticObjectMethod(quillo::settings::kSdkProxyClass,
                                                     "getJniInstance", "()Ljava/lang/Object;",
                                                     [instance] { return instance; });
}

void PageSdk::uninstall() {
  qe::MessageBridge::getInstance()->setTransport(nullptr);
  qe::SdkProxy::getInstance()->removeClass(quillo::settings::kSdkProxyClass);
}

}  // namespace web

// C linkage keeps the exported name unmangled, and EMSCRIPTEN_KEEPALIVE stops the linker dropping
// a function that only JavaScript calls. Null text is ignored; an empty string is still posted.
extern "C" EMSCRIPTEN_KEEPALIVE void quillo_post_envelope(const char* text) {
  if (text) qe::MessageBridge::postFromPlatform(text);
}
