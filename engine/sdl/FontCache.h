#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// The game's font (DejaVu Sans) at the pixel sizes asked for, and textures of
// the strings drawn with it, kept per renderer. Text that is drawn every
// frame (a score, a label) is rendered by SDL_ttf once and then reused.
// Main thread only; the renderers it made textures for must outlive it, or
// call ForgetRenderer before destroying one.
class FontCache {
 public:
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // Finds the font: the file named by DROPSHAFT_FONT first, then the usual
  // places under /usr/share/fonts. When none can be opened, writes exactly
  // one error line (naming where it looked) and returns nullptr; the game
  // then runs without text. A DROPSHAFT_FONT that cannot be read while
  // another font can is one warning line.
  static std::unique_ptr<FontCache> Open();
  // Where Open looks, in order: DROPSHAFT_FONT (when set), then the usual
  // font folders of Linux distributions.
  static std::vector<std::string> SearchPaths();
  // Opens the first of `paths` that is a font SDL_ttf can read; when none
  // is, writes exactly one error line naming them and returns nullptr.
  static std::unique_ptr<FontCache> OpenFirst(const std::vector<std::string>& paths);

  const std::string& Path() const { return path_; }

  // Takes the font at `path` instead of the one in use: a fuller copy of
  // the same face that arrived after the first screen (a page starts with
  // the glyphs of the game's own texts and fetches the rest later). Every
  // string is drawn again with it from the next frame on. False, with one
  // warning line, when it cannot be opened: the font in use stays.
  bool Replace(const std::string& path);

  // A texture of `utf8` at `pixelSize` in the colour `rgb` (0xRRGGBB; its
  // alpha is the glyphs' coverage, so fade it with an alpha mod), and its
  // size in pixels; nullptr for empty text or text SDL_ttf cannot render.
  // The colour is in the pixels rather than a colour mod because SDL's
  // software renderer blends a colour-modded texture on a slow path: in the
  // menu that was half of a frame. Captions keep their colours, so each
  // string is rendered about once. The texture belongs to the cache.
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };
  TextTexture Get(SDL_Renderer* renderer, std::string_view utf8, int pixelSize, std::uint32_t rgb = 0xFFFFFF);
  // Width and height of `utf8` at `pixelSize` without rendering it.
  std::pair<int, int> Measure(std::string_view utf8, int pixelSize);

  // Drops the textures made for `renderer` (before it is destroyed).
  void ForgetRenderer(SDL_Renderer* renderer);
  // How many string textures are cached (tests and benchmarks).
  std::size_t CachedTextures() const { return entries_.size(); }

 private:
  explicit FontCache(std::string path);
  TTF_Font* OpenAt(int pixelSize);  // a new font of this size from bytes_
  TTF_Font* FontAt(int pixelSize);

  struct Key {
    SDL_Renderer* renderer;
    int size;
    std::uint32_t rgb;
    std::string text;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Entry {
    Key key;
    TextTexture value;
  };

  std::string path_;
  std::string bytes_;  // the font file, read once; every size is opened from it
  std::unordered_map<int, TTF_Font*> fonts_;
  // Most recently used first; the oldest go once the cache is full.
  std::list<Entry> entries_;
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
};

}  // namespace engine
