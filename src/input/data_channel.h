#pragma once
// The data channel (identifier 1): the network data file, read through a buffer.

#include <cstddef>
#include <string>

#include "input/byte_source.h"

namespace lf {

/// The identifier that a failure report on the data file names.
inline constexpr int kDataChannel = 1;

/// The data file opened with its name alone: created empty when missing, never truncated and
/// never written. Read and write is tried first, then read only, then write only; a channel
/// opened for writing only fails its first read. A FIFO is opened for reading only, so that
/// its data end where its writer closes it.
class DataChannel : public ByteSource {
 public:
  DataChannel() = default;
  DataChannel(const DataChannel&) = delete;
  DataChannel& operator=(const DataChannel&) = delete;
  ~DataChannel() override;

  /// Opens `file_name` in the working directory. Returns the reason text of a failure
  /// ("Permission denied trying to open file 'x'", "'x' is a directory", or the operating
  /// system's text), or an empty string.
  [[nodiscard]] std::string open(const char* file_name);

  const std::string& file_name() const { return file_name_; }

 protected:
  bool refill() override;

 private:
  static constexpr std::size_t kBufferSize = 8192;

  int fd_ = -1;
  bool write_only_ = false;
  std::string file_name_;
  unsigned char buffer_[kBufferSize];
};

}  // namespace lf
