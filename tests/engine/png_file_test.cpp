// PNG files: every colour type and depth libpng writes reads as the RGBA
// pixels SDL2_image (the reference decoder here) gives for the same file;
// what is not a whole PNG, or claims more pixels than allowed, is refused
// with a reason before its pixels are allocated; a saved picture reads back.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>  // Required for: crc32 (a header made right after an edit)

#include <SDL_image.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/PngFile.h"
#include "tests/engine/render_fixture.h"

namespace qe::test {
namespace {

using PngFile = DrawingTest;

// Writes a w x h file of the colour type and depth with libpng: sample s of
// pixel (x, y) is (x * 37 + y * 91 + s * 53) within the depth; palettes get
// that many entries and a transparency entry each.
void writeWithLibpng(const std::string& path, int w, int h, int colour, int depth, bool interlaced,
                     bool transparency = false) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, depth, colour,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const int max = (1 << depth) - 1;
  if (colour == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette(static_cast<std::size_t>(max + 1));
    std::vector<png_byte> alpha(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i) {
      palette[i] = {static_cast<png_byte>(i * 40), static_cast<png_byte>(255 - i * 20),
                    static_cast<png_byte>(i * 7)};
      alpha[i] = static_cast<png_byte>(i * 60);
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  } else if (transparency) {
    png_color_16 key{};
    key.gray = key.red = key.green = key.blue = 0;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const int bits = channels * depth;
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(h),
                                          std::vector<png_byte>((w * bits + 7) / 8 + 1, 0));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int s = 0; s < channels; ++s) {
        const unsigned v = static_cast<unsigned>(x * 37 + y * 91 + s * 53) % (max + 1);
        const int bit = (x * channels + s) * depth;
        std::vector<png_byte>& row = rows[static_cast<std::size_t>(y)];
        if (depth == 16) {
          row[bit / 8] = static_cast<png_byte>(v >> 8);
          row[bit / 8 + 1] = static_cast<png_byte>(v);
        } else {
          row[bit / 8] |= static_cast<png_byte>(v << (8 - depth - bit % 8));
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

std::vector<std::uint8_t> rgbaOf(SDL_Surface* surface) {
  std::vector<std::uint8_t> out;
  SurfaceOwner rgba(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return out;
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    out.insert(out.end(), row, row + rgba->w * 4);
  }
  return out;
}

TEST_F(PngFile, EveryColourTypeAndDepthReadsAsTheReferenceDecoderReadsIt) {
  struct Case {
    const char* name;
    int colour, depth;
    bool interlaced, transparency;
  } cases[] = {
      {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
      {"rgba8-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
      {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
      {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
      {"rgb8-keyed", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
      {"grey4", PNG_COLOR_TYPE_GRAY, 4, true, false},
      {"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
      {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
      {"palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path(std::string(c.name) + ".png");
    writeWithLibpng(file, 13, 7, c.colour, c.depth, c.interlaced, c.transparency);
    std::string why;
    SurfaceOwner ours = loadPngFile(file, why);
    ASSERT_TRUE(ours) << why;
    EXPECT_EQ(ours->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    SurfaceOwner reference(IMG_Load(file.c_str()));
    ASSERT_TRUE(reference) << IMG_GetError();
    EXPECT_EQ(ours->w, 13);
    EXPECT_EQ(ours->h, 7);
    EXPECT_EQ(rgbaOf(ours.get()), rgbaOf(reference.get()));
  }
}

// (SDL2_image gives keyed grey odd colours, so this case is checked by value.)
TEST_F(PngFile, KeyedGreyIsGreyWithTheKeyTransparent) {
  writeWithLibpng(path("keyed.png"), 13, 7, PNG_COLOR_TYPE_GRAY, 8, false, true);
  std::string why;
  SurfaceOwner ours = loadPngFile(path("keyed.png"), why);
  ASSERT_TRUE(ours) << why;
  const std::vector<std::uint8_t> texels = rgbaOf(ours.get());
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x) {
      const auto grey = static_cast<std::uint8_t>((x * 37 + y * 91) % 256);
      const std::uint8_t* t = &texels[static_cast<std::size_t>((y * 13 + x) * 4)];
      EXPECT_EQ(t[3], grey == 0 ? 0 : 255) << x << "," << y;
      if (grey != 0) { EXPECT_TRUE(t[0] == grey && t[1] == grey && t[2] == grey) << x << "," << y; }
    }
  }
}

TEST_F(PngFile, WhatIsNotAWholePngOrIsTooLargeIsRefusedWithAReason) {
  writeWithLibpng(path("whole.png"), 64, 64, PNG_COLOR_TYPE_RGB_ALPHA, 8, false);
  std::ifstream in(path("whole.png"), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The same header with a width past the limit (its CRC made right, so only the size is wrong).
  std::string huge = whole;
  const png_uint_32 width = kMaxPngSide + 1;
  for (int i = 0; i < 4; ++i) huge[16 + i] = static_cast<char>(width >> (24 - 8 * i));
  const png_uint_32 crc =
      static_cast<png_uint_32>(crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17));
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  // The compressed pixels with one byte changed (their chunk's CRC no longer matches).
  std::string flipped = whole;
  const std::size_t idat = flipped.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  flipped[idat + 4 + 20] = static_cast<char>(flipped[idat + 4 + 20] ^ 0x5a);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "not an image at all"},
      {"signature only", whole.substr(0, 8)},
      {"cut in the pixels", whole.substr(0, whole.size() / 2)},
      {"a byte of the pixels changed", flipped},
      {"too wide", huge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeText("bad.png", c.bytes);
    std::string why;
    EXPECT_FALSE(loadPngFile(path("bad.png"), why));
    EXPECT_FALSE(why.empty());
  }
  std::string why;
  EXPECT_FALSE(loadPngFile(path("missing.png"), why));
  EXPECT_FALSE(why.empty());
}

TEST_F(PngFile, ASavedPictureReadsBackTexelForTexel) {
  SurfaceOwner image = makeImage(9, 5, [](int x, int y) {
    return Color4B(static_cast<std::uint8_t>(x * 28), static_cast<std::uint8_t>(y * 50), 77,
                   static_cast<std::uint8_t>(255 - x * 20));
  });
  std::string why;
  ASSERT_TRUE(savePngFile(image.get(), path("saved.png"), why)) << why;
  SurfaceOwner back = loadPngFile(path("saved.png"), why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(rgbaOf(back.get()), rgbaOf(image.get()));
  EXPECT_FALSE(savePngFile(image.get(), path("no/such/dir/x.png"), why));
  EXPECT_FALSE(why.empty());
  // A device that takes no byte fails while the rows are written (the error
  // path frees what the write had allocated; the sanitizer build checks that).
  if (std::FILE* full = std::fopen("/dev/full", "wb")) {
    std::fclose(full);
    std::uint32_t noise = 1;
    SurfaceOwner large = makeImage(128, 128, [&](int, int) {
      noise = noise * 1664525u + 1013904223u;
      return Color4B(static_cast<std::uint8_t>(noise >> 24), static_cast<std::uint8_t>(noise >> 16),
                     static_cast<std::uint8_t>(noise >> 8), 255);
    });
    why.clear();
    EXPECT_FALSE(savePngFile(large.get(), "/dev/full", why));
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
}  // namespace qe::test
