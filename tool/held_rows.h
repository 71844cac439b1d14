// The rows of an import kept in memory between its check and its storing, so that the file is
// read only once: each row as the difference of its line from the last row's and the texts of
// its eight fields, each ended by a NUL (a record of 272 bytes is kept in the size of its
// text). The rows are kept only while they fit a budget that grows with their number, so that
// what an import holds stays below what its index build takes afterwards; past it, or for a
// record that the texts alone would not give back byte for byte, the rows are let go and the
// import reads its file a second time, as it did before. Rows held apart (a part of a file
// read on a thread of its own) join the others whole, without being read out again: each
// piece of the rows begins its lines afresh, so that pieces can follow any others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tool/book_import.h"

namespace zantp::tool {

class HeldRows {
 public:
  // Bytes that may be held: base, and perRow more for each row held. The defaults keep the
  // rows well within the index files that the rows make (at least 61 bytes of entries a
  // record) plus a few megabytes.
  static constexpr size_t kBaseBytes = size_t{24} << 20;
  static constexpr size_t kBytesPerRow = 60;
  explicit HeldRows(size_t baseBytes = kBaseBytes, size_t bytesPerRow = kBytesPerRow)
      : baseBytes_(baseBytes), bytesPerRow_(bytesPerRow) {}

  // Keeps the row; false (and nothing held any longer) once the rows no longer fit or the row
  // cannot be kept exactly.
  bool Add(const ImportRow& row);
  // Takes every row of other after the ones held (other is left empty); false (and nothing
  // held any longer) when either does not hold all its rows or together they pass the budget.
  bool Append(HeldRows&& other);
  // Lets everything go.
  void Release();
  // True while every row added is held.
  bool whole() const { return whole_; }
  size_t rows() const { return rows_; }
  size_t bytes() const { return bytes_; }
  // The line of the last row added; 0 before the first.
  long lastLine() const { return lastLine_; }

  // Gives take each row held, in order, until it returns false; the records come back as they
  // were added, but with the deleted flag 0.
  void ForEach(const std::function<bool(const ImportRow&)>& take) const;

 private:
  size_t baseBytes_, bytesPerRow_;
  // In pieces of a fixed size, so that growing never copies what is held (nor needs it twice
  // over for a moment); a row never straddles two.
  static constexpr size_t kPieceBytes = size_t{1} << 20;
  struct Piece {
    std::unique_ptr<uint8_t[]> bytes;  // kPieceBytes, written up to size
    size_t size = 0;
  };
  std::vector<Piece> pieces_;
  size_t bytes_ = 0;
  size_t rows_ = 0;
  long lastLine_ = 0;
  long pieceLine_ = 0;  // the line that the next row's is a difference from, in the last piece
  bool whole_ = true;
};

}  // namespace zantp::tool
