// SpriteBatchNode: a parent for sprites that all show one texture (a sheet).
// Its children draw in the usual order; the render context sends consecutive
// quads of one texture in a single batch, so the whole batch costs one call.
// A child on another texture is logged once and still drawn (in its own batch).
// Depends on: Node, Sprite, engine/render (Texture, TextureCache).
#pragma once

#include <string>

#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace qe {

class SpriteBatchNode : public Node {
 public:
  static constexpr int kDefaultCapacity = 29;

  // capacity is a hint only. A missing file gives a batch node without a
  // texture (logged once); its children still draw.
  static SpriteBatchNode* create(const std::string& imageFile, int capacity = kDefaultCapacity);
  static SpriteBatchNode* createWithTexture(Texture* texture, int capacity = kDefaultCapacity);

  Texture* getTexture() const { return _texture.get(); }
  void setTexture(Texture* texture) { _texture = texture; }

  void addChild(Node* child) override {
    Node::addChild(child);
    _checkChild(child);
  }
  void addChild(Node* child, int localZOrder) override {
    Node::addChild(child, localZOrder);
    _checkChild(child);
  }
  void addChild(Node* child, int localZOrder, int tag) override {
    Node::addChild(child, localZOrder, tag);
    _checkChild(child);
  }
  void addChild(Node* child, int localZOrder, const std::string& name) override {
    Node::addChild(child, localZOrder, name);
    _checkChild(child);
  }

 protected:
  SpriteBatchNode() = default;
  ~SpriteBatchNode() override = default;
  void _checkChild(Node* child) const;

  RefPtr<Texture> _texture;
};

}  // namespace qe
