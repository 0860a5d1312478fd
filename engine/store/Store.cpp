/*
 * Holds the process-wide store in one function-local slot, made on first use as a memory store.
 * Replacing it destroys the old store first, and SqliteStore and KeyValueStore flush in their
 * destructors.
 */
#include "engine/store/Store.h"

#include "engine/store/MemoryStore.h"

#include <utility>

namespace qe {
namespace {

std::unique_ptr<Store>& instanceSlot() {
  static std::unique_ptr<Store> slot;
  return slot;
}

}  // namespace

Store& Store::getInstance() {
  std::unique_ptr<Store>& slot = instanceSlot();
  if (!slot) slot = std::make_unique<MemoryStore>();
  return *slot;
}

void Store::openMemory() {
  std::unique_ptr<Store>& slot = instanceSlot();
  slot.reset();
  slot = std::make_unique<MemoryStore>();
}

void Store::close() { openMemory(); }

void Store::setInstance(std::unique_ptr<Store> store) {
  std::unique_ptr<Store>& slot = instanceSlot();
  slot.reset();
  slot = store ? std::move(store) : std::make_unique<MemoryStore>();
}

}  // namespace qe
