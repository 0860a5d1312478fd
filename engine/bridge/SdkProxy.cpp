/*
 * Looks up registered functions by exact name and signature, in two steps:
 * callStaticObjectMethod() finds a class's static method and returns the instance it gives, then
 * call() runs a method on that instance.
 */
#include "engine/bridge/SdkProxy.h"

namespace qe {

bool SdkObject::call(const std::string& name, const std::string& signature, const ValueVector& args,
                     Value* result) const {
  auto it = _methods.find({name, signature});
  // A method registered with an empty function counts as not found; result is then left untouched.
  if (it == _methods.end() || !it->second) return false;
  Value r = it->second(args);
  if (result) *result = std::move(r);
  return true;
}

SdkProxy* SdkProxy::getInstance() {
  static SdkProxy instance;
  return &instance;
}

void SdkProxy::setStaticObjectMethod(const std::string& classPath, const std::string& name,
                                     const std::string& signature, StaticObjectMethod method) {
  // Creates the class on first use; registering the same name and signature again replaces the
  // earlier method.
  _classes[classPath][{name, signature}] = std::move(method);
}

void SdkProxy::removeClass(const std::string& classPath) { _classes.erase(classPath); }

std::shared_ptr<SdkObject> SdkProxy::callStaticObjectMethod(const std::string& classPath,
                                                            const std::string& name,
                                                            const std::string& signature) const {
  auto cls = _classes.find(classPath);
  if (cls == _classes.end()) return nullptr;
  auto method = cls->second.find({name, signature});
  if (method == cls->second.end() || !method->second) return nullptr;
  return method->second();
}

}  // namespace qe
