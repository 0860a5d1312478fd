/*
 * Both factories return an autoreleased object, so a caller that wants to keep one has to retain
 * it.
 */
#include "engine/ui/LayoutParameter.h"

namespace qe::ui {

LayoutParameter* LayoutParameter::create() {
  auto* parameter = new LayoutParameter();
  parameter->autorelease();
  return parameter;
}

LinearLayoutParameter* LinearLayoutParameter::create() {
  auto* parameter = new LinearLayoutParameter();
  parameter->autorelease();
  return parameter;
}

}  // namespace qe::ui
