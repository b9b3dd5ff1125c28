#include "game/net/stream_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace bkm {

StreamBuffer::StreamBuffer() : capacity_(kCapacity) {
  // Not through the slot: a derived class is not yet constructed here.
  AllocateStorage();
}

StreamBuffer::~StreamBuffer() { StreamBuffer::Release(); }

int StreamBuffer::Allocate() {
  Release();
  return AllocateStorage();
}

int StreamBuffer::AllocateStorage() {
  delete[] storage_;
  storage_ = new (std::nothrow) uint8_t[capacity_];
  storageEnd_ = storage_ ? storage_ + capacity_ : nullptr;
  readPos_ = writePos_ = savedReadPos_ = storage_;
  used_ = savedUsed_ = 0;
  markSet_ = 0;
  return storage_ ? 1 : 0;
}

void StreamBuffer::Release() {
  delete[] storage_;
  storage_ = storageEnd_ = readPos_ = writePos_ = savedReadPos_ = nullptr;
  used_ = savedUsed_ = 0;
  markSet_ = 0;
}

void StreamBuffer::SetMark() {
  savedReadPos_ = readPos_;
  savedUsed_ = used_;
  markSet_ = 1;
}

void StreamBuffer::ClearMark() { markSet_ = 0; }

void StreamBuffer::RewindToMark() {
  if (!markSet_) return;
  // Bytes written since the mark stay: they lie behind the ones put back.
  uint32_t readSince = static_cast<uint32_t>((readPos_ - savedReadPos_ + capacity_) % capacity_);
  if (readSince == 0 && used_ < savedUsed_) readSince = capacity_;  // a whole ring was read
  uint32_t writtenSince = used_ + readSince - savedUsed_;
  readPos_ = savedReadPos_;
  used_ = savedUsed_ + writtenSince;
}

int StreamBuffer::Read(void* destination, uint32_t count, uint32_t* taken) {
  uint32_t n = std::min(count, used_);
  if (n != 0) {
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t first = std::min<uint32_t>(n, static_cast<uint32_t>(storageEnd_ - readPos_));
    std::memcpy(out, readPos_, first);
    std::memcpy(out + first, storage_, n - first);
    readPos_ += n;
    if (readPos_ >= storageEnd_) readPos_ -= capacity_;
    used_ -= n;
  }
  if (taken) *taken = n;
  return n == count ? 1 : 0;
}

int StreamBuffer::Write(const void* source, uint32_t count, uint32_t* written) {
  if (storage_ == nullptr || count > capacity_ - used_) return 0;
  if (count != 0) {
    const auto* in = static_cast<const uint8_t*>(source);
    uint32_t first = std::min<uint32_t>(count, static_cast<uint32_t>(storageEnd_ - writePos_));
    std::memcpy(writePos_, in, first);
    std::memcpy(storage_, in + first, count - first);
    writePos_ += count;
    if (writePos_ >= storageEnd_) writePos_ -= capacity_;
    used_ += count;
  }
  if (written) *written = count;
  return 1;
}

uint32_t StreamBuffer::FreeSpace() const { return capacity_ - used_; }

}  // namespace bkm
