#include "engine/sdl/FontCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <functional>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"
#include "engine/prefs/AtomicFile.h"

namespace engine {
namespace {
// Enough for every label of a screen and a few screens' worth of changing
// numbers; the least recently drawn go first.
constexpr std::size_t kMaxTextures = 512;
constexpr int kProbeSize = 16;
// Far above any font a game ships (DejaVu Sans is 0.7 MB).
constexpr std::size_t kMaxFontBytes = 64u << 20;

bool EnsureTtf() {
  if (TTF_WasInit() > 0) return true;
  return TTF_Init() == 0;
}
}  // namespace

std::size_t FontCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<std::string>{}(k.text);
  h ^= std::hash<const void*>{}(k.renderer) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= std::hash<int>{}(k.size) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= std::hash<std::uint32_t>{}(k.rgb) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

FontCache::FontCache(std::string path) : path_(std::move(path)) {}

FontCache::~FontCache() {
  for (Entry& e : entries_) SDL_DestroyTexture(e.value.texture);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
}

std::vector<std::string> FontCache::SearchPaths() {
  std::vector<std::string> paths;
  if (const char* env = std::getenv("DROPSHAFT_FONT"); env != nullptr && env[0] != '\0') paths.emplace_back(env);
  for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
                        "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
                        "/usr/local/share/fonts/DejaVuSans.ttf"})
    paths.emplace_back(p);
  return paths;
}

std::unique_ptr<FontCache> FontCache::Open() {
  std::unique_ptr<FontCache> cache = OpenFirst(SearchPaths());
  const char* env = std::getenv("DROPSHAFT_FONT");
  if (cache && env != nullptr && env[0] != '\0' && cache->Path() != env)
    Log::Warning(std::string("DROPSHAFT_FONT names ") + OneLine(env) + ", which is not a font that can be read; using " +
                 OneLine(cache->Path()));
  return cache;
}

std::unique_ptr<FontCache> FontCache::OpenFirst(const std::vector<std::string>& paths) {
  if (!EnsureTtf()) {
    Log::Error(std::string("Cannot start the font library, text will not be drawn: ") + TTF_GetError());
    return nullptr;
  }
  for (const std::string& path : paths) {
    // Read whole, and only when it is a regular file: a named pipe or a
    // device named as the font is passed over at once, never waited on.
    std::string bytes, error;
    if (AtomicFile::Read(path, bytes, error, kMaxFontBytes) != AtomicFile::ReadStatus::Ok) continue;
    std::unique_ptr<FontCache> cache(new FontCache(path));
    cache->bytes_ = std::move(bytes);
    TTF_Font* probe = cache->OpenAt(kProbeSize);
    if (probe == nullptr) continue;
    cache->fonts_[kProbeSize] = probe;
    return cache;
  }
  std::string looked;
  for (const std::string& path : paths) looked += (looked.empty() ? "" : ", ") + OneLine(path);
  Log::Error("Font DejaVu Sans not found (looked in: " + (looked.empty() ? std::string("nowhere") : looked) +
             "; set DROPSHAFT_FONT to a .ttf file); text will not be drawn");
  return nullptr;
}

bool FontCache::Replace(const std::string& path) {
  std::string bytes, error;
  if (AtomicFile::Read(path, bytes, error, kMaxFontBytes) != AtomicFile::ReadStatus::Ok) {
    Log::Warning("The font " + OneLine(path) + " cannot be read (" + OneLine(error) + "); the font in use stays");
    return false;
  }
  // The new bytes are tried before anything of the old font goes; the
  // fonts open now read the old bytes, kept until they are closed.
  std::string old = std::exchange(bytes_, std::move(bytes));
  TTF_Font* probe = OpenAt(kProbeSize);
  if (probe == nullptr) {
    bytes_ = std::move(old);
    Log::Warning("The font " + OneLine(path) + " is not a font SDL_ttf can read; the font in use stays");
    return false;
  }
  for (Entry& e : entries_) SDL_DestroyTexture(e.value.texture);
  entries_.clear();
  index_.clear();
  for (auto& [size, font] : fonts_)
    if (font != nullptr) TTF_CloseFont(font);
  fonts_.clear();
  fonts_[kProbeSize] = probe;
  path_ = path;
  return true;
}

TTF_Font* FontCache::OpenAt(int pixelSize) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
  return rw != nullptr ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
}

TTF_Font* FontCache::FontAt(int pixelSize) {
  if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
  TTF_Font* font = OpenAt(pixelSize);
  // Remember failures too, so a broken size is reported once, not every frame.
  if (font == nullptr) Log::Error("Cannot open the font at size " + std::to_string(pixelSize) + ": " + TTF_GetError());
  fonts_[pixelSize] = font;
  return font;
}

FontCache::TextTexture FontCache::Get(SDL_Renderer* renderer, std::string_view utf8, int pixelSize,
                                      std::uint32_t rgb) {
  if (utf8.empty() || pixelSize <= 0 || renderer == nullptr) return {};
  rgb &= 0xFFFFFFu;
  Key key{renderer, pixelSize, rgb, std::string(utf8)};
  if (auto it = index_.find(key); it != index_.end()) {
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->value;
  }
  TTF_Font* font = FontAt(pixelSize);
  if (font == nullptr) return {};
  const SDL_Color color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, key.text.c_str(), color);
  if (surface == nullptr) return {};
  TextTexture value{SDL_CreateTextureFromSurface(renderer, surface), surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (value.texture == nullptr) return {};
  SDL_SetTextureBlendMode(value.texture, SDL_BLENDMODE_BLEND);

  entries_.push_front(Entry{key, value});
  index_.emplace(std::move(key), entries_.begin());
  while (entries_.size() > kMaxTextures) {
    SDL_DestroyTexture(entries_.back().value.texture);
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
  return value;
}

std::pair<int, int> FontCache::Measure(std::string_view utf8, int pixelSize) {
  TTF_Font* font = FontAt(pixelSize);
  if (font == nullptr || utf8.empty()) return {0, font != nullptr ? TTF_FontHeight(font) : 0};
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, std::string(utf8).c_str(), &w, &h) != 0) return {0, 0};
  return {w, h};
}

void FontCache::ForgetRenderer(SDL_Renderer* renderer) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->key.renderer == renderer) {
      SDL_DestroyTexture(it->value.texture);
      index_.erase(it->key);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
