// Ref: intrusive reference counting for engine and game objects, with an
// autorelease pool that the director drains once per frame, a smart reference
// (RefPtr) and a retaining vector (Vector). Single-threaded: engine thread only.
//
// Ownership rules: an object starts with a count of 1 owned by whoever called
// `new`. Factories (`create`, `...WithNode`) call autorelease() so the object
// lives until the end of the frame unless something retains it (a parent node,
// a RefPtr, a Vector). release() to 0 deletes.
#pragma once

#include <algorithm>  // Required for: std::find
#include <cassert>
#include <cstddef>
#include <functional>  // Required for: std::invoke
#include <utility>
#include <vector>

namespace qe {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  void retain();
  void release();
  // Hands one reference to the current autorelease pool; returns this.
  Ref* autorelease();
  unsigned getReferenceCount() const { return _referenceCount; }

 protected:
  Ref() = default;
  virtual ~Ref();

 private:
  unsigned _referenceCount = 1;
};

// Hands object to the autorelease pool and returns it with its own type, for
// factories with nothing to initialise: `return autoreleased(new CallFunc(fn));`.
template <class T>
T* autoreleased(T* object) {
  object->autorelease();
  return object;
}

// The one way a factory makes an object that has an init step: runs init on
// the fresh object (a member function with its arguments, or any callable
// taking the object) and hands it to the autorelease pool; when init fails
// the object is freed and the factory gives back nullptr.
//   return initialized(new Fish(), &Fish::initWithNode, scene);
template <class T, class Init, class... Args>
T* initialized(T* object, Init&& init, Args&&... args) {
  if (!std::invoke(std::forward<Init>(init), object, std::forward<Args>(args)...)) {
    object->release();
    return nullptr;
  }
  return autoreleased(object);
}

// The pool of objects whose release is deferred to the end of the frame.
class AutoreleasePool {
 public:
  static AutoreleasePool& getInstance();
  void addObject(Ref* object);
  // Releases every pooled object once; objects pooled during the drain wait for the next.
  void clear();
  std::size_t size() const { return _objects.size(); }

 private:
  std::vector<Ref*> _objects;
};

// A strong reference: retains on copy/assign, releases on destruction; adopt
// takes over an owned reference instead of adding one.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* p) : _p(p) {
    if (_p) _p->retain();
  }
  // Takes over a reference the caller already owns (a fresh `new`) without
  // retaining again: `auto app = RefPtr<QuilloApp>::adopt(new QuilloApp());`.
  static RefPtr adopt(T* p) {
    RefPtr r;
    r._p = p;
    return r;
  }
  RefPtr(const RefPtr& o) : RefPtr(o._p) {}
  RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
  template <class U>
  RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
  ~RefPtr() {
    if (_p) _p->release();
  }
  RefPtr& operator=(RefPtr o) noexcept {
    std::swap(_p, o._p);
    return *this;
  }
  T* get() const { return _p; }
  T* operator->() const { return _p; }
  T& operator*() const { return *_p; }
  explicit operator bool() const { return _p != nullptr; }
  operator T*() const { return _p; }
  void reset() { RefPtr().swap(*this); }
  void swap(RefPtr& o) noexcept { std::swap(_p, o._p); }

 private:
  T* _p = nullptr;
};

// A vector that retains every element it holds and releases it on removal.
template <class T>
class Vector {
 public:
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  Vector() = default;
  Vector(const Vector& o) : _data(o._data) {
    for (T p : _data) p->retain();
  }
  Vector(Vector&& o) noexcept : _data(std::move(o._data)) { o._data.clear(); }
  Vector& operator=(const Vector& o) {
    if (this != &o) {
      Vector copy(o);
      swap(copy);
    }
    return *this;
  }
  Vector& operator=(Vector&& o) noexcept {
    if (this != &o) {
      clear();
      _data.swap(o._data);
    }
    return *this;
  }
  ~Vector() { clear(); }
  void swap(Vector& o) noexcept { _data.swap(o._data); }

  void pushBack(T p) {
    assert(p && "Vector holds non-null objects only");
    p->retain();
    _data.push_back(p);
  }
  void insert(std::size_t index, T p) {
    p->retain();
    _data.insert(_data.begin() + static_cast<std::ptrdiff_t>(index), p);
  }
  // Removes the first occurrence of p, if present.
  void eraseObject(T p) {
    auto it = std::find(_data.begin(), _data.end(), p);
    if (it != _data.end()) {
      _data.erase(it);
      p->release();
    }
  }
  void erase(std::size_t index) {
    T p = _data[index];
    _data.erase(_data.begin() + static_cast<std::ptrdiff_t>(index));
    p->release();
  }
  void popBack() {
    T p = _data.back();
    _data.pop_back();
    p->release();
  }
  void clear() {
    auto old = std::move(_data);
    _data.clear();
    for (T p : old) p->release();
  }
  bool contains(T p) const { return std::find(_data.begin(), _data.end(), p) != _data.end(); }
  long getIndex(T p) const {
    auto it = std::find(_data.begin(), _data.end(), p);
    return it == _data.end() ? -1 : static_cast<long>(it - _data.begin());
  }

  T at(std::size_t i) const { return _data.at(i); }
  T operator[](std::size_t i) const { return _data[i]; }
  T front() const { return _data.front(); }
  T back() const { return _data.back(); }
  std::size_t size() const { return _data.size(); }
  bool empty() const { return _data.empty(); }
  const_iterator begin() const { return _data.begin(); }
  const_iterator end() const { return _data.end(); }
  const std::vector<T>& data() const { return _data; }

 private:
  std::vector<T> _data;
};

}  // namespace qe
