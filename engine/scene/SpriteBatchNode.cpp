/*
 * Builds a node that holds one texture and, after the header's addChild overloads attach a child,
 * warns if that child is a sprite showing another one.
 */
#include "engine/scene/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace qe {

SpriteBatchNode* SpriteBatchNode::create(const std::string& imageFile, int capacity) {
  return createWithTexture(TextureCache::getInstance()->addImage(imageFile), capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture* texture, int capacity) {
  return initialized(new SpriteBatchNode(), [&](SpriteBatchNode* batch) {
    batch->_texture = texture;
    return batch->init();
  });
}

void SpriteBatchNode::_checkChild(Node* child) const {
  auto* sprite = dynamic_cast<Sprite*>(child);
  // Children that are not sprites, and a missing texture on either side, pass silently. Pointers
  // are compared, not names.
  if (sprite && _texture && sprite->getTexture() && sprite->getTexture() != _texture.get()) {
    logOnce(LogLevel::Warn, "SPRITE: a batch node on " + _texture->getName() +
                                " was given a sprite on " + sprite->getTexture()->getName());
  }
}

}  // namespace qe
