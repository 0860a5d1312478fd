#include "engine/render/PngFile.h"

#include <SDL.h>  // Required for: SDL_CreateRGBSurfaceWithFormat, SDL_ConvertSurfaceFormat

#include <cstdio>

#if defined(__EMSCRIPTEN__)
#include <SDL_image.h>  // Required for: IMG_LoadPNG_RW, IMG_SavePNG
#else
#include <png.h>
#endif

namespace qe {

#if defined(__EMSCRIPTEN__)

SurfaceOwner loadPngFile(const std::string& path, std::string& why) {
  SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
  SurfaceOwner surface(stream ? IMG_LoadPNG_RW(stream) : nullptr);
  if (stream) SDL_RWclose(stream);
  if (!surface) {
    why = IMG_GetError();
    return nullptr;
  }
  if (surface->w > kMaxPngSide || surface->h > kMaxPngSide) {
    why = "larger than " + std::to_string(kMaxPngSide) + " pixels a side";
    return nullptr;
  }
  if (surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
  SurfaceOwner rgba(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) why = SDL_GetError();
  return rgba;
}

bool savePngFile(SDL_Surface* pixels, const std::string& path, std::string& why) {
  if (IMG_SavePNG(pixels, path.c_str()) == 0) return true;
  why = IMG_GetError();
  return false;
}

#else

namespace {

struct File {
  std::FILE* f;
  explicit File(std::FILE* file) : f(file) {}
  ~File() {
    if (f) std::fclose(f);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
};

// libpng reports errors through a longjmp back into the reading or writing
// function; the message is kept for the caller.
void onError(png_structp png, png_const_charp message) {
  auto* why = static_cast<std::string*>(png_get_error_ptr(png));
  if (why) *why = message ? message : "corrupt PNG data";
  png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// Decodes into surface (allocated here, left for the caller to free). Kept
// apart from loadPngFile so that no object with a destructor lives across
// the setjmp. A local changed after the setjmp and used after the longjmp
// must be volatile (the row pointers), or the error path may see a stale copy.
bool decode(std::FILE* f, std::string& why, SDL_Surface*& surface) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
    why = "out of memory";
    return false;
  }
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    return false;
  }
  png_init_io(png, f);
  png_set_sig_bytes(png, 8);  // the caller has read and checked the signature
#ifdef PNG_IGNORE_ADLER32
  // Every chunk's CRC is still checked, so the pixel data's own checksum adds
  // nothing but time (a tenth of the decoding).
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  // Whatever the file holds becomes 8-bit RGBA.
  png_set_expand(png);  // palettes and grey below 8 bits; transparency to alpha
  png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4)
    png_error(png, "unexpected row layout");
  surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32,
                                           SDL_PIXELFORMAT_RGBA32);
  if (!surface) png_error(png, "out of memory for the pixels");
  rows = new png_bytep[height];
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] =
        static_cast<png_bytep>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  delete[] rows;
  return true;
}

bool encode(std::FILE* f, SDL_Surface* rgba, std::string& why) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(png ? &png : nullptr, nullptr);
    why = "out of memory";
    return false;
  }
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    delete[] rows;
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rgba->w), static_cast<png_uint_32>(rgba->h), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  rows = new png_bytep[static_cast<std::size_t>(rgba->h)];
  for (int y = 0; y < rgba->h; ++y)
    rows[y] = static_cast<png_bytep>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  delete[] rows;
  return true;
}

}  // namespace

SurfaceOwner loadPngFile(const std::string& path, std::string& why) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file.f) {
    why = "cannot open " + path;
    return nullptr;
  }
  png_byte signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file.f) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    why = "not a PNG file";
    return nullptr;
  }
  SDL_Surface* surface = nullptr;
  std::string reason;
  const bool ok = decode(file.f, reason, surface);
  SurfaceOwner owner(surface);
  if (!ok) {
    why = reason.empty() ? "corrupt PNG data" : reason;
    return nullptr;
  }
  return owner;
}

bool savePngFile(SDL_Surface* pixels, const std::string& path, std::string& why) {
  if (!pixels) {
    why = "no pixels";
    return false;
  }
  SurfaceOwner converted;
  SDL_Surface* rgba = pixels;
  if (pixels->format->format != SDL_PIXELFORMAT_RGBA32) {
    converted.reset(SDL_ConvertSurfaceFormat(pixels, SDL_PIXELFORMAT_RGBA32, 0));
    if (!converted) {
      why = SDL_GetError();
      return false;
    }
    rgba = converted.get();
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file.f) {
    why = "cannot open " + path + " for writing";
    return false;
  }
  if (!encode(file.f, rgba, why)) return false;
  const bool closed = std::fclose(file.f) == 0;
  file.f = nullptr;
  if (!closed) why = "cannot finish writing " + path;
  return closed;
}

#endif

}  // namespace qe
