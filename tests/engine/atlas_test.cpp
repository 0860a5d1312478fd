// Sprite-sheet atlases: parsing of the property-list formats, malformed
// files, and loading into the sprite-frame cache with the texture.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/formats/Atlas.h"
#include "engine/formats/Plist.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render_fixture.h"

namespace qe::test {
namespace {

// Checks sprite-sheet atlases on two levels. The parsing tests hand property-list text to
// parseAtlas or parsePlist and compare the frames or the error text that come back. The cache
// tests write real sheets, plists and broken files through the drawing fixture, load them through
// the SpriteFrameCache and TextureCache singletons, and then look at frames, sprite sizes, pixels
// and the number of log lines. Sizes in an atlas are pixels, while sprites report design units,
// which are twice as large in number here. This helper finds a parsed frame by name, so a test
// need not rely on frame order; its pointer leads into the atlas and is null for an unknown name.
const AtlasFrame* findFrame(const Atlas& atlas, const std::string& name) {
  for (const AtlasFrame& f : atlas.frames) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

TEST(AtlasParse, Format2NormalRotatedAndTrimmedFrames) {
  // The values of an entry run name, x, y, width, height, rotated, offset x, offset y, source
  // width, source height. So trimmed.png is a 6 by 5 cut from a 10 by 12 picture, shifted by (1.5,
  // -2).
  std::string text =
      atlasPlist("sheet.png", {{"plain.png", 1, 2, 10, 6},
                               {"turned.png", 20, 0, 8, 4, true},
                               {"trimmed.png", 0, 30, 6, 5, false, 1.5f, -2.0f, 10, 12}});
  Atlas atlas;
  std::string error;
  ASSERT_TRUE(parseAtlas(text, atlas, error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(atlas.format, 2);
  EXPECT_EQ(atlas.textureFileName, "sheet.png");
  ASSERT_EQ(atlas.frames.size(), 3u);

  const AtlasFrame* plain = findFrame(atlas, "plain.png");
  // A fatal check, because the lines after it dereference the pointer.
  ASSERT_TRUE(plain);
  EXPECT_FLOAT_EQ(plain->x, 1);
  EXPECT_FLOAT_EQ(plain->y, 2);
  EXPECT_FLOAT_EQ(plain->w, 10);
  EXPECT_FLOAT_EQ(plain->h, 6);
  EXPECT_FALSE(plain->rotated);

  const AtlasFrame* turned = findFrame(atlas, "turned.png");
  ASSERT_TRUE(turned);
  EXPECT_TRUE(turned->rotated);
  // A rotated frame keeps the width and height as the entry lists them, 8 by 4; parsing does not
  // swap them for the turn.
  EXPECT_FLOAT_EQ(turned->w, 8);
  EXPECT_FLOAT_EQ(turned->h, 4);

  const AtlasFrame* trimmed = findFrame(atlas, "trimmed.png");
  ASSERT_TRUE(trimmed);
  EXPECT_FLOAT_EQ(trimmed->offsetX, 1.5f);
  EXPECT_FLOAT_EQ(trimmed->offsetY, -2.0f);
  EXPECT_FLOAT_EQ(trimmed->sourceW, 10);
  EXPECT_FLOAT_EQ(trimmed->sourceH, 12);
}

TEST(AtlasParse, Formats0And3) {
  // Format 0 spells out each number under its own key and names no texture here. The negative
  // originalHeight is deliberate: -8 must come out as a source height of 8.
  const char* format0 = R"(<plist version="1.0"><dict>
    <key>frames</key><dict>
      <key>a.png</key><dict><key>x</key><integer>3</integer><key>y</key><integer>4</integer>
        <key>width</key><integer>5</integer><key>height</key><integer>6</integer>
        <key>offsetX</key><real>0.5</real><key>offsetY</key><real>-1</real>
        <key>originalWidth</key><integer>7</integer><key>originalHeight</key><integer>-8</integer></dict>
    </dict>
    <key>metadata</key><dict><key>format</key><integer>0</integer></dict>
  </dict></plist>)";
  // Format 3 packs rectangles, points and sizes into brace strings, so {{9,10},{11,12}} is x 9, y
  // 10, width 11 and height 12.
  const char* format3 = R"(<plist version="1.0"><dict>
    <key>frames</key><dict>
      <key>b.png</key><dict>
        <key>textureRect</key><string>{{9,10},{11,12}}</string>
        <key>spriteOffset</key><string>{1,2}</string>
        <key>spriteSourceSize</key><string>{13,14}</string>
        <key>textureRotated</key><true/></dict>
    </dict>
    <key>metadata</key><dict><key>format</key><integer>3</integer>
      <key>textureFileName</key><string>t.png</string></dict>
  </dict></plist>)";
  Atlas atlas;
  std::string error;
  ASSERT_TRUE(parseAtlas(format0, atlas, error)) << error;
  ASSERT_EQ(atlas.frames.size(), 1u);
  // This reference points into atlas.frames, so it must not be read once the second parse below
  // has refilled the same atlas.
  const AtlasFrame& a = atlas.frames[0];
  EXPECT_EQ(a.name, "a.png");
  EXPECT_FLOAT_EQ(a.x, 3);
  EXPECT_FLOAT_EQ(a.h, 6);
  EXPECT_FLOAT_EQ(a.offsetX, 0.5f);
  EXPECT_FLOAT_EQ(a.sourceW, 7);
  EXPECT_FLOAT_EQ(a.sourceH, 8);

  // The atlas is reused on purpose: one frame afterwards shows that a parse replaces the earlier
  // frames instead of adding to them.
  ASSERT_TRUE(parseAtlas(format3, atlas, error)) << error;
  ASSERT_EQ(atlas.frames.size(), 1u);
  const AtlasFrame& b = atlas.frames[0];
  EXPECT_EQ(atlas.textureFileName, "t.png");
  EXPECT_TRUE(b.rotated);
  EXPECT_FLOAT_EQ(b.x, 9);
  EXPECT_FLOAT_EQ(b.w, 11);
  EXPECT_FLOAT_EQ(b.offsetY, 2);
  EXPECT_FLOAT_EQ(b.sourceH, 14);
}

TEST(AtlasParse, MalformedFilesAreRejectedWithAReason) {
  struct Case {
    const char* what;
    const char* text;
    // A part of the expected error text, not the whole of it, so the wording around it may change
    // freely.
    const char* reason;
  };
  // The cases move from text that is not XML, through property lists of the wrong shape, to format
  // numbers that are not supported. The last one, 1e30, does not fit an int, and C++ leaves such a
  // conversion undefined; it must end in the same plain refusal as format 9.
  const Case cases[] = {
      {"empty", "", "XML error"},
      {"not xml", "{{0,0},{1,1}}", "XML error"},
      {"unclosed", "<plist><dict><key>frames</key><dict>", "XML error"},
      {"no plist", "<dict><key>frames</key><dict/></dict>", "no <plist>"},
      {"array at top", "<plist><array/></plist>", "not a dict"},
      {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>", "no \"frames\""},
      {"frames not a dict", "<plist><dict><key>frames</key><string>x</string></dict></plist>",
       "no \"frames\""},
      {"key without value", "<plist><dict><key>frames</key></dict></plist>", "has no value"},
      {"value without key", "<plist><dict><string>x</string></dict></plist>", "without a key"},
      {"unknown element", "<plist><dict><key>frames</key><blob/></dict></plist>",
       "unknown element"},
      {"bad format",
       "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key>"
       "<integer>9</integer></dict></dict></plist>",
       "unsupported format"},
      {"format past the int range",
       "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key>"
       "<real>1e30</real></dict></dict></plist>",
       "unsupported format"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so an error left by one case cannot satisfy the next.
    Atlas atlas;
    std::string error;
    EXPECT_FALSE(parseAtlas(c.text, atlas, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(AtlasParse, FramesWithUnreadableGeometryAreSkippedAndNamed) {
  // One good frame among three unreadable ones: bad.png has an origin but no size, odd.png is a
  // string where a dict belongs, and the width 1e39 of far.png exceeds the largest float, about
  // 3.4e38.
  const char* text = R"(<plist><dict><key>frames</key><dict>
      <key>good.png</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict>
      <key>bad.png</key><dict><key>frame</key><string>{{0,0}}</string></dict>
      <key>odd.png</key><string>not a dict</string>
      <key>far.png</key><dict><key>frame</key><string>{{0,0},{1e39,2}}</string></dict>
    </dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>)";
  Atlas atlas;
  std::string error;
  // Parsing succeeds although error is filled: here the text serves as a warning that names the
  // skipped frames, so callers cannot take a non-empty error for failure.
  ASSERT_TRUE(parseAtlas(text, atlas, error));
  ASSERT_EQ(atlas.frames.size(), 1u);
  EXPECT_EQ(atlas.frames[0].name, "good.png");
  EXPECT_FLOAT_EQ(atlas.frames[0].sourceW, 2);  // untrimmed when no source size
  EXPECT_NE(error.find("bad.png"), std::string::npos);
  EXPECT_NE(error.find("odd.png"), std::string::npos);
  EXPECT_NE(error.find("far.png"), std::string::npos);  // a size past the float range
}

TEST(Plist, DeepNestingIsRefusedNotOverflowed) {
  std::string text = "<plist>";
  // The closing tags match the opening ones, so the text is refused for its 10000 levels and not
  // for being unbalanced. Reading it by unbounded recursion could exhaust the stack.
  for (int i = 0; i < 10000; ++i) text += "<array>";
  for (int i = 0; i < 10000; ++i) text += "</array>";
  text += "</plist>";
  Value v;
  std::string error;
  EXPECT_FALSE(parsePlist(text, v, error));
}

using AtlasCache = DrawingTest;

TEST_F(AtlasCache, FramesLoadWithTheirTextureAndSizesInDesignUnits) {
  writeSolidPng("sheet.png", 64, 32, Color4B(10, 20, 30, 255));
  // Covers the three kinds of frame: a plain one, a rotated one, and one trimmed from 10 by 12
  // down to 6 by 5 pixels.
  writeText("sheet.plist", atlasPlist("sheet.png", {{"a.png", 0, 0, 10, 6},
                                                    {"b.png", 16, 0, 8, 4, true},
                                                    {"c.png", 0, 10, 6, 5, false, 1, 0, 10, 12}}));
  SpriteFrameCache* cache = SpriteFrameCache::getInstance();
  ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
  EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("sheet.plist"));
  SpriteFrame* a = cache->getSpriteFrameByName("a.png");
  ASSERT_TRUE(a);
  // Also fatal, as the texture is dereferenced next.
  ASSERT_TRUE(a->getTexture());
  EXPECT_EQ(a->getTexture()->getPixelsWide(), 64);
  // The sheet's texture is the one the texture cache hands out for its name.
  EXPECT_EQ(a->getTexture(), TextureCache::getInstance()->addImage("sheet.png"));
  // Content scale factor 0.5: one pixel covers two design units.
  EXPECT_EQ(a->getOriginalSize(), Size(20, 12));
  EXPECT_EQ(Sprite::createWithSpriteFrameName("a.png")->getContentSize(), Size(20, 12));
  // The rotated frame gives 8 by 4 pixels times two, so 16 by 8: the turn inside the sheet does
  // not show in the sprite's size.
  EXPECT_EQ(Sprite::createWithSpriteFrameName("b.png")->getContentSize(), Size(16, 8));
  EXPECT_TRUE(cache->getSpriteFrameByName("b.png")->isRotated());
  // A trimmed frame's sprite has the untrimmed size.
  EXPECT_EQ(Sprite::createWithSpriteFrameName("c.png")->getContentSize(), Size(20, 24));
}

TEST_F(AtlasCache, ImageFilesSampleNearestNeighbourUntilToldOtherwise) {
  // Every sheet is pixel art, also those no batch node switches to aliased sampling.
  writeSolidPng("sheet.png", 8, 8, Color4B(10, 20, 30, 255));
  Texture* sheet = TextureCache::getInstance()->addImage("sheet.png");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getFilter(), TextureFilter::Nearest);
  // Changes the shared texture itself, not a copy. The next addImage must hand out that same
  // texture with its linear filter, where a fresh load would be back at nearest.
  sheet->setAntiAliasTexParameters();
  EXPECT_EQ(TextureCache::getInstance()->addImage("sheet.png")->getFilter(), TextureFilter::Linear);
}

TEST_F(AtlasCache, AFileThatIsNotAPngGivesNoTexture) {
  // Named .png but holding another format (SDL2_image's SVG reader leaked on
  // this one; the sanitizer suite reports a leak).
  writeText("vector.png", "B<svg\n\x1a\n\0\0\0\rIHDR");
  // Begins the way a PNG does and then breaks off, so looking at the first bytes alone would not
  // be enough to turn it down.
  writeText("garbage.png", "\x89PNG\r\n\x1a\n truncated");
  EXPECT_EQ(TextureCache::getInstance()->addImage("vector.png"), nullptr);
  EXPECT_EQ(TextureCache::getInstance()->addImage("garbage.png"), nullptr);
}

TEST_F(AtlasCache, ImagesDecodedTogetherAreTheImagesAddImageGives) {
  writeSolidPng("one.png", 8, 4, Color4B(10, 20, 30, 255));
  writeSolidPng("two.png", 4, 8, Color4B(200, 100, 50, 128));
  writeText("broken.png", "not a picture");
  TextureCache* cache = TextureCache::getInstance();
  // Loaded before the batch, so that the batch meets a name that is already cached and must leave
  // its texture in place.
  Texture* loadedBefore = cache->addImage("one.png");
  LogCounter broken("TEXTURE: cannot decode broken.png");
  LogCounter missing("TEXTURE: missing file gone.png");
  // Mixes the paths through a batch: an image already cached, a new one, one that does not decode,
  // one that does not exist, and the new one again under its full path. The two failures must not
  // keep the others from loading.
  cache->addImages({"one.png", "two.png", "broken.png", "gone.png", path("two.png")});
  EXPECT_EQ(broken.count(), 1);
  EXPECT_EQ(missing.count(), 1);
  EXPECT_EQ(cache->addImage("one.png"), loadedBefore);  // loaded once
  Texture* two = cache->getTextureForKey("two.png");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(cache->getTextureForKey(path("two.png")), two);  // one file under two names
  EXPECT_EQ(two->getPixelsWide(), 4);
  EXPECT_EQ(two->getFilter(), TextureFilter::Nearest);
  // Reads the first pixel's four bytes as red, green, blue and alpha. The red must still be 200
  // beside an alpha of 128; colours multiplied by their alpha would give about 100.
  const auto* px = static_cast<const std::uint8_t*>(two->surface()->pixels);
  EXPECT_EQ(Color4B(px[0], px[1], px[2], px[3]), Color4B(200, 100, 50, 128));
  // A failed decode leaves no entry behind under its name.
  EXPECT_EQ(cache->getTextureForKey("broken.png"), nullptr);
}

// Images prefetched under one name (their folder) are taken, not decoded
// again, when asked for under another (the search paths); a file that does
// not decode is still said once, when it is asked for; clearing the cache
// while a prefetch runs leaves nothing of it behind.
TEST_F(AtlasCache, PrefetchedImagesAreTheImagesAskedForLater) {
  std::filesystem::create_directories(path("pics"));
  writeSolidPng("pics/one.png", 8, 4, Color4B(10, 20, 30, 255));
  writeSolidPng("pics/two.png", 4, 8, Color4B(200, 100, 50, 128));
  writeText("pics/damaged.png", "not a picture");
  TextureCache* cache = TextureCache::getInstance();
  // The folder is not a search path yet, so these names have to carry it. The damaged and the
  // missing file are included because prefetching must cope with both.
  cache->prefetchImages({"pics/one.png", "pics/two.png", "pics/damaged.png", "pics/gone.png"});
  // From here on the bare name one.png leads to the same file as pics/one.png, which is what lets
  // the prefetched image be recognised under another name.
  FileUtils::getInstance()->addSearchPath("pics", true);
  // The expected line has the name used in the request, damaged.png, not the one used for the
  // prefetch, pics/damaged.png.
  LogCounter damaged("TEXTURE: cannot decode damaged.png");
  cache->addImages({"one.png", "damaged.png"});
  EXPECT_EQ(damaged.count(), 1);
  Texture* two = cache->addImage("two.png");
  ASSERT_NE(two, nullptr);
  // The texture is named after the request that took it, not after the prefetch.
  EXPECT_EQ(two->getName(), "two.png");
  EXPECT_EQ(two->getFilter(), TextureFilter::Nearest);
  const auto* px = static_cast<const std::uint8_t*>(two->surface()->pixels);
  EXPECT_EQ(Color4B(px[0], px[1], px[2], px[3]), Color4B(200, 100, 50, 128));
  EXPECT_EQ(cache->getTextureForKey("one.png")->getPixelsWide(), 8);
  EXPECT_EQ(cache->getTextureForKey("damaged.png"), nullptr);

  cache->prefetchImages({"pics/one.png", "pics/two.png"});  // loaded already: nothing to do
  writeSolidPng("pics/three.png", 2, 2, Color4B::WHITE);
  cache->prefetchImages({"pics/three.png"});
  // Follows the prefetch with no wait, so the decoding may still be under way. Its result must
  // neither appear in the emptied cache nor disturb the load of three.png below.
  cache->removeAllTextures();
  EXPECT_EQ(cache->size(), 0u);
  Texture* three = cache->addImage("three.png");  // decoded afresh
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->getPixelsWide(), 2);
}

TEST_F(AtlasCache, MissingTextureKeepsSizesAndDrawsNothing) {
  // The plist names a texture that is never written, so the frame data is good while the image is
  // missing.
  writeText("notex.plist", atlasPlist("notex_missing.png", {{"nt.png", 0, 0, 10, 6}}));
  LogCounter missing("SPRITE: texture notex_missing.png");
  // Adding the atlas still counts as success; the missing texture is reported in the log instead.
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("notex.plist"));
  EXPECT_EQ(missing.count(), 1);
  Sprite* sprite = Sprite::createWithSpriteFrameName("nt.png");
  // The size comes from the atlas alone, 10 by 6 pixels times two, so layout does not depend on
  // the image being there.
  EXPECT_EQ(sprite->getContentSize(), Size(20, 12));
  EXPECT_EQ(sprite->getTexture(), nullptr);
  sprite->setPosition(160, 240);
  scene()->addChild(sprite);
  SurfaceOwner shot = render();
  ASSERT_TRUE(shot);
  // The pixel looked at, (320, 480), is twice the sprite's position (160, 240) on both axes. Black
  // there means the sprite without a texture left the background alone.
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), 320, 480), Color4B::BLACK));
}

// Atlases parsed ahead under their folder's name give the frames adding them
// gives; one that does not parse is still refused and said once when added.
TEST_F(AtlasCache, PrefetchedAtlasesGiveTheFramesAddingThemGives) {
  std::filesystem::create_directories(path("sheets"));
  writeSolidPng("sheets/sheet.png", 8, 4, Color4B(220, 30, 30, 255));
  writeText("sheets/sheet.plist",
            atlasPlist("sheet.png", {{"red.png", 0, 0, 4, 4}, {"blue.png", 4, 0, 4, 4}}));
  writeText("sheets/torn.plist", "<plist><dict><key>frames</key>");
  SpriteFrameCache* frames = SpriteFrameCache::getInstance();
  // One good atlas, one cut short and one that does not exist. The search path is added only
  // afterwards, so the later requests use other names than the prefetch did.
  frames->prefetchAtlases({"sheets/sheet.plist", "sheets/torn.plist", "sheets/absent.plist"});
  FileUtils::getInstance()->addSearchPath("sheets", true);
  LogCounter torn("torn.plist");
  ASSERT_TRUE(frames->addSpriteFramesWithFile("sheet.plist"));
  // The prefetch must not hide the failure: adding the torn atlas is still refused, with a single
  // line in the log.
  EXPECT_FALSE(frames->addSpriteFramesWithFile("torn.plist"));
  EXPECT_EQ(torn.count(), 1);
  EXPECT_EQ(frames->size(), 2u);
  SpriteFrame* blue = frames->getSpriteFrameByName("blue.png");
  ASSERT_NE(blue, nullptr);
  // This rectangle stays in the sheet's pixels and is not doubled like a sprite's size.
  EXPECT_EQ(blue->getRectInPixels(), Rect(4, 0, 4, 4));
  ASSERT_NE(blue->getTexture(), nullptr);
  EXPECT_EQ(blue->getTexture()->getPixelsWide(), 8);

  frames->prefetchAtlases({"sheets/sheet.plist"});
  frames->removeSpriteFrames();  // nothing of the prefetch is left behind
  // The atlas must load in full again after the removal, so its earlier loading may not count as
  // done; two frames show that it was read anew.
  ASSERT_TRUE(frames->addSpriteFramesWithFile("sheet.plist"));
  EXPECT_EQ(frames->size(), 2u);
}

TEST_F(AtlasCache, MissingOrMalformedAtlasIsLoggedOnceAndAddsNothing) {
  writeText("broken_atlas.plist", "<plist><dict><key>frames</key>");
  LogCounter broken("broken_atlas.plist");
  EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("broken_atlas.plist"));
  // The same failure a second time: it must be refused again, yet add no second line to the log.
  EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("broken_atlas.plist"));
  EXPECT_EQ(broken.count(), 1);

  LogCounter absent("absent_atlas.plist");
  EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("absent_atlas.plist"));
  EXPECT_EQ(absent.count(), 1);
  // Neither the broken nor the absent atlas may leave a frame in the cache.
  EXPECT_EQ(SpriteFrameCache::getInstance()->size(), 0u);
}

TEST_F(AtlasCache, MissingFrameGivesAnEmptySpriteLoggedOnce) {
  LogCounter missing("no_such_frame.png");
  // A missing frame gives a usable empty sprite, not null, so callers can go on chaining calls on
  // the result. Two are made to show that the log line comes once per name, not per sprite.
  Sprite* a = Sprite::createWithSpriteFrameName("no_such_frame.png");
  Sprite* b = Sprite::createWithSpriteFrameName("no_such_frame.png");
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(a->getContentSize(), Size::ZERO);
  EXPECT_EQ(a->getTexture(), nullptr);
  EXPECT_EQ(missing.count(), 1);
  // Setting a missing frame on a live sprite empties it.
  writeSolidPng("solid.png", 4, 4, Color4B::WHITE);
  Sprite* c = Sprite::create("solid.png");
  // Four pixels at two design units each; the size has to be non-zero first, or the check after
  // the swap would prove nothing.
  EXPECT_EQ(c->getContentSize(), Size(8, 8));
  c->setSpriteFrame("no_such_frame.png");
  EXPECT_EQ(c->getContentSize(), Size::ZERO);
  scene()->addChild(c);
  // An emptied sprite in the scene must not stop the frame from being drawn.
  EXPECT_TRUE(render());
}

TEST_F(AtlasCache, LaterSheetReplacesAFrameOfTheSameName) {
  writeSolidPng("one.png", 8, 8, Color4B::WHITE);
  writeSolidPng("two.png", 8, 8, Color4B::WHITE);
  // Frame names are shared by all sheets in the cache, so both atlases claim the same key. The
  // sizes differ, but the check below tells the two apart by their texture.
  writeText("one.plist", atlasPlist("one.png", {{"same.png", 0, 0, 2, 2}}));
  writeText("two.plist", atlasPlist("two.png", {{"same.png", 0, 0, 4, 4}}));
  SpriteFrameCache* cache = SpriteFrameCache::getInstance();
  ASSERT_TRUE(cache->addSpriteFramesWithFile("one.plist"));
  ASSERT_TRUE(cache->addSpriteFramesWithFile("two.plist"));
  // Comparing pointers works because addImage returns the texture already cached for two.png.
  EXPECT_EQ(cache->getSpriteFrameByName("same.png")->getTexture(),
            TextureCache::getInstance()->addImage("two.png"));
}

}  // namespace
}  // namespace qe::test
