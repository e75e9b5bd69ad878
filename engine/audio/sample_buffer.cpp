/*
 * Obtains and returns the raw memory behind sample buffers, from the heap or as private page
 * mappings. The `mapped` size decides how memory goes back: 0 means heap, anything else is the
 * length to unmap. A caller must therefore keep that number and replace it with Trim's result.
 * Populate and Release change which pages are resident, not the mapping's size.
 */
#include "engine/audio/sample_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace engine::sample_memory {
namespace {

constexpr size_t kMapAtLeast = size_t(1) << 20;
constexpr size_t kPopulateSlice = size_t(2) << 20;

size_t PageSize() {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return page;
}

// With 4096-byte pages, 1 gives 4096, 4096 stays and 4097 gives 8192.
size_t RoundUp(size_t bytes) { return (bytes + PageSize() - 1) / PageSize() * PageSize(); }

}  // namespace

void* Allocate(size_t bytes, size_t& mapped) {
  mapped = 0;
  if (bytes >= kMapAtLeast) {
    const size_t length = RoundUp(bytes);
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      mapped = length;
      // Populated a slice at a time: each slice holds the process's memory map only briefly, so
      // other threads mapping memory (a new thread's stack, a large allocation) are not held up
      // for the whole buffer. Where the kernel cannot, pages simply arrive on first touch.
#ifdef MADV_POPULATE_WRITE
      for (size_t at = 0; at < length; at += kPopulateSlice)
        if (madvise(static_cast<char*>(p) + at, std::min(kPopulateSlice, length - at), MADV_POPULATE_WRITE) != 0) break;
#endif
      return p;
    }
  }
  // Also reached when a large mapping fails, with `mapped` still 0. Zero bytes become one because
  // calloc(0) may return null, which would pass for a failure.
  void* p = std::calloc(bytes ? bytes : 1, 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void Free(void* data, size_t mapped) noexcept {
  if (!data) return;
  if (mapped)
    munmap(data, mapped);
  else
    std::free(data);
}

size_t Trim(void* data, size_t mapped, size_t keepBytes) noexcept {
  // Keeps at least one page, so the size never drops to 0, which Free would take for heap memory.
  const size_t keep = RoundUp(keepBytes ? keepBytes : 1);
  if (keep >= mapped) return mapped;
  munmap(static_cast<char*>(data) + keep, mapped - keep);
  return keep;
}

void* Reserve(size_t bytes, size_t& mapped) {
  const size_t length = RoundUp(bytes ? bytes : 1);
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  mapped = length;
  return p;
}

void Populate(void* data, size_t fromByte, size_t toByte) noexcept {
#ifdef MADV_POPULATE_WRITE
  const size_t from = fromByte / PageSize() * PageSize();
  if (toByte > from) madvise(static_cast<char*>(data) + from, RoundUp(toByte) - from, MADV_POPULATE_WRITE);
#else
  (void)data, (void)fromByte, (void)toByte;
#endif
}

void Release(void* data, size_t fromByte, size_t toByte) noexcept {
  // Rounds inwards, unlike Populate, since dropping a partly covered page would lose its
  // neighbours' samples: with 4096-byte pages, bytes 100 to 10000 release only 4096 to 8192.
  const size_t from = RoundUp(fromByte);
  const size_t to = toByte / PageSize() * PageSize();
  if (to > from) madvise(static_cast<char*>(data) + from, to - from, MADV_DONTNEED);
}

void* MapFile(int fd, size_t bytes, size_t& mapped) {
  const size_t length = RoundUp(bytes ? bytes : 1);
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  mapped = length;
  return p;
}

}  // namespace engine::sample_memory
