/*
 * Reads an input through one fixed buffer, whose bytes not yet taken lie between start_ and end_.
 * FirstContent fills up behind them and steps over only a byte order mark, while Next hands out
 * all that is held. Both get more through Read, which stops for good at the end, a failure or the
 * cap.
 */
#include "imports/input_bytes.h"

#include <algorithm>

ByteSource ContentSource(std::string_view content) {
  return [content](std::span<char> buffer) mutable -> std::optional<std::size_t> {
    const std::size_t size = std::min(buffer.size(), content.size());
    std::copy_n(content.data(), size, buffer.data());
    content.remove_prefix(size);
    return size;
  };
}

std::optional<char> InputBytes::FirstContent() {
  while (!ended_ && end_ < buffer_.size()) {
    const std::string_view held = Held();
    // Fewer than three bytes could still be the beginning of a mark, so reading goes on until it
    // can be told.
    if (held.size() >= 3 && held.starts_with(ByteOrderMark)) {
      const std::size_t first = held.find_first_not_of(InputBlanks, ByteOrderMark.size());
      if (first != std::string_view::npos) break;
    } else if (held.size() >= 3 && held.find_first_not_of(InputBlanks) != std::string_view::npos) {
      break;
    }
    Read();
  }
  if (Held().starts_with(ByteOrderMark)) start_ += ByteOrderMark.size();
  const std::size_t first = Held().find_first_not_of(InputBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  return Held()[first];
}

std::string_view InputBytes::Next() {
  if (start_ == end_) {
    start_ = end_ = 0;
    Read();
  }
  const std::string_view held = Held();
  start_ = end_;
  return held;
}

std::string InputBytes::Shortfall() const {
  if (failed_) return "cannot be read";
  if (tooLarge_) return "larger than " + std::to_string(maxBytes_ >> 20) + " MiB";
  return "";
}

void InputBytes::Read() {
  if (ended_) return;
  const std::optional<std::size_t> got = source_(std::span<char>(buffer_.data() + end_, buffer_.size() - end_));
  if (!got) failed_ = true;
  if (!got || *got == 0) {
    ended_ = true;
    return;
  }
  total_ += *got;
  // The read that crosses the cap leaves end_ alone, so none of its bytes are handed out.
  if (total_ > maxBytes_) {
    tooLarge_ = ended_ = true;
    return;
  }
  end_ += *got;
}
