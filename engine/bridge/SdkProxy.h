// SdkProxy: direct, synchronous calls into the platform SDK's proxy class.
// As on the phone, a call names a class path, a method and its signature; the
// platform side registers what it offers, so "class or method not found" is
// a real outcome here too. Engine thread only.
// Depends on: base (Value).
//
// Instances are shared_ptr: a call holds its instance only for the call
// (the equivalent of releasing every local reference before returning).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/Value.h"  // Required for: Value, ValueVector (arguments and results)

namespace qe {

// An instance of the SDK's proxy class: instance methods by (name, signature).
class SdkObject {
 public:
  using Method = std::function<Value(const ValueVector& args)>;
  void setMethod(const std::string& name, const std::string& signature, Method method) {
    _methods[{name, signature}] = std::move(method);
  }
  // False when there is no such method; otherwise runs it and stores its result (if asked).
  bool call(const std::string& name, const std::string& signature, const ValueVector& args,
            Value* result = nullptr) const;

 private:
  std::map<std::pair<std::string, std::string>, Method> _methods;
};

class SdkProxy {
 public:
  using StaticObjectMethod = std::function<std::shared_ptr<SdkObject>()>;

  static SdkProxy* getInstance();

  // Offers a static method returning an instance (e.g. "getJniInstance", "()Ljava/lang/Object;").
  void setStaticObjectMethod(const std::string& classPath, const std::string& name,
                             const std::string& signature, StaticObjectMethod method);
  // Forgets a class and its static methods.
  void removeClass(const std::string& classPath);

  // The instance the static method returns; nullptr when the class or the
  // method is not found (or the method returns none).
  std::shared_ptr<SdkObject> callStaticObjectMethod(const std::string& classPath,
                                                    const std::string& name,
                                                    const std::string& signature) const;

 private:
  std::map<std::string, std::map<std::pair<std::string, std::string>, StaticObjectMethod>> _classes;
};

}  // namespace qe
