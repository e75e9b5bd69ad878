/*
 * Decodes an image once to learn its size, then keeps the encoded bytes, not the pixels, under a
 * new id for later lookup.
 */
#include "engine/gui/gui_images.h"

#include <SDL.h>
#include <SDL_image.h>

#include <unordered_map>

namespace engine {
namespace {

std::unordered_map<std::uint64_t, std::vector<unsigned char>>& Store() {
  static std::unordered_map<std::uint64_t, std::vector<unsigned char>> store;
  return store;
}

}  // namespace

GuiImage GuiImages::Add(std::vector<unsigned char> bytes) {
  static std::uint64_t next = 1;
  if (bytes.empty()) return {};
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!s) return {};
  // Ids start at 1 and advance only after a successful decode, so 0 stays free to mean no image.
  GuiImage image{next++, s->w, s->h};
  SDL_FreeSurface(s);
  Store()[image.id] = std::move(bytes);
  return image;
}

const std::vector<unsigned char>* GuiImages::Bytes(std::uint64_t id) {
  auto it = Store().find(id);
  return it == Store().end() ? nullptr : &it->second;
}

}  // namespace engine
