#pragma once
// Fixed storage for a clip's samples. Large buffers come straight from the kernel with their
// pages populated in batches, so a decoder filling tens of megabytes does not take a page fault
// every 4 KB; small ones come from the heap. Zero-filled. Not shared: owned by one clip (or by
// a decoder until it hands the buffer to a clip).
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace engine {

namespace sample_memory {
// `bytes` zeroed; `mapped` receives the mapping's size (0: heap). Throws std::bad_alloc.
void* Allocate(size_t bytes, size_t& mapped);
void Free(void* data, size_t mapped) noexcept;
// Gives back the pages past `keepBytes` of a mapping; returns the mapping's new size.
size_t Trim(void* data, size_t mapped, size_t keepBytes) noexcept;
// Address space for `bytes` without memory behind it yet (pages arrive when touched or
// populated); `mapped` receives its size. Throws std::bad_alloc.
void* Reserve(size_t bytes, size_t& mapped);
// Makes the pages of [fromByte, toByte) of a reservation resident without changing them.
void Populate(void* data, size_t fromByte, size_t toByte) noexcept;
// Gives the whole pages inside [fromByte, toByte) of a reservation back to the system; they
// read as zero afterwards. Safe beside a writer working on other pages.
void Release(void* data, size_t fromByte, size_t toByte) noexcept;
// The first `bytes` of the open file `fd`, copy-on-write (writes never reach the file); pages
// are read from the file when touched. `mapped` receives the mapping's size. Throws
// std::bad_alloc.
void* MapFile(int fd, size_t bytes, size_t& mapped);
}  // namespace sample_memory

template <typename T>
class SampleBuffer {
 public:
  SampleBuffer() = default;
  explicit SampleBuffer(size_t count) : size_(count) {
    data_ = static_cast<T*>(sample_memory::Allocate(count * sizeof(T), mapped_));
  }
  ~SampleBuffer() { sample_memory::Free(base(), mapped_); }
  SampleBuffer(SampleBuffer&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)),
        size_(std::exchange(o.size_, 0)),
        mapped_(std::exchange(o.mapped_, 0)),
        offset_(std::exchange(o.offset_, 0)) {}
  SampleBuffer& operator=(SampleBuffer&& o) noexcept {
    std::swap(data_, o.data_), std::swap(size_, o.size_), std::swap(mapped_, o.mapped_);
    std::swap(offset_, o.offset_);
    return *this;
  }
  // Room for `count` zero values whose memory arrives as it is written or populated; for a
  // buffer that fills over time and is shrunk to what it holds (a recording).
  static SampleBuffer Reserved(size_t count) {
    SampleBuffer b;
    b.data_ = static_cast<T*>(sample_memory::Reserve(count * sizeof(T), b.mapped_));
    b.size_ = count;
    return b;
  }
  // Makes values [from, to) resident ahead of their writer (reserved buffers; no-op otherwise).
  void Populate(size_t from, size_t to) {
    if (mapped_ && to > from) sample_memory::Populate(data_, from * sizeof(T), to * sizeof(T));
  }
  // Lets the memory of values [from, to) go once they live elsewhere (reserved buffers: they
  // read as zero afterwards); no-op for heap buffers.
  void Release(size_t from, size_t to) {
    if (mapped_ && to > from) sample_memory::Release(data_, from * sizeof(T), to * sizeof(T));
  }
  // `count` values stored in the open file `fd` from byte `offset` on (the file must hold them);
  // read when touched, never written back.
  static SampleBuffer MapFile(int fd, size_t offset, size_t count) {
    SampleBuffer b;
    auto* base = static_cast<char*>(sample_memory::MapFile(fd, offset + count * sizeof(T), b.mapped_));
    b.data_ = reinterpret_cast<T*>(base + offset);
    b.offset_ = offset;
    b.size_ = count;
    return b;
  }
  SampleBuffer(const SampleBuffer&) = delete;
  SampleBuffer& operator=(const SampleBuffer&) = delete;

  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }
  // Memory held, in bytes.
  size_t bytes() const { return mapped_ ? mapped_ : size_ * sizeof(T); }

  // Keeps the first `count` values (count <= size()).
  void Shrink(size_t count) {
    if (count >= size_) return;
    size_ = count;
    if (mapped_) mapped_ = sample_memory::Trim(base(), mapped_, offset_ + count * sizeof(T));
  }
  // Grows to `count` values, keeping the contents; the new ones are zero.
  void Grow(size_t count) {
    if (count <= size_) return;
    SampleBuffer bigger(count);
    if (size_) std::memcpy(bigger.data_, data_, size_ * sizeof(T));
    *this = std::move(bigger);
  }

 private:
  void* base() const { return data_ ? reinterpret_cast<char*>(data_) - offset_ : nullptr; }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;
  size_t offset_ = 0;  // bytes from the mapping's start to data_ (a file's header)
};

}  // namespace engine
