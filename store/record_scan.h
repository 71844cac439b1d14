// A bulk read of the data file's records, for tools that look at the whole book or at many
// records in an order of their own: each record is read where the data file's mapping (or,
// where the file cannot be mapped, its block cache) holds it, with no read of the file for
// each record and no copy. A page that the file cannot deliver reads as zeros there, so a
// scan ends with Finish, which says whether every record handed out was read whole.
//
// A scan reads through its store: while it is in use the store must not write, and the
// bytes it hands out stay valid until the store next reads, writes or maps the data file
// anew past its length, or closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "store/record.h"
#include "store/store.h"

namespace zantp::store {

class RecordScan {
 public:
  explicit RecordScan(Store& store) : store_(store) {}

  // Hands the records to visit in runs of consecutive records, in the order of their numbers,
  // until visit returns false: the number of a run's first record and the bytes of its count
  // records, one after another, valid during the call, in which visit must not use the store.
  // kStatusIoError (LastError says why) when a record cannot be read.
  StoreStatus ForEachRun(const std::function<bool(RecNo first, const uint8_t* records, size_t count)>& visit);
  // Record recNo (< TotalCount) into target. kStatusIoError when the data file does not
  // hold it.
  StoreStatus Copy(RecNo recNo, DataRecord& target);
  // The same, checked against the file as it is now, for a reader that hands each record on
  // as it goes (an export, a report): a read of the mapping that faulted fails here, not at
  // Finish; and a record of zeros, which is what the mapping shows past the end of a data
  // file cut shorter behind the store's back within its last page (where nothing faults), is
  // read again from the file, which fails when the file no longer holds it.
  StoreStatus CopyChecked(RecNo recNo, DataRecord& target);
  // The bytes of all TotalCount records, one after another, where the mapping holds them all
  // (nullptr otherwise, or for an empty book): for a book open for reading, whose records
  // other threads may then read while this one goes on with the store.
  const uint8_t* All();
  // kStatusIoError (LastError says why) when a record that the scan handed out could not be
  // read whole after all (the data file was cut shorter behind the store's back, or the disk
  // failed); what was made of those records is not to be trusted. For the end of a scan.
  StoreStatus Finish();

 private:
  Store& store_;
};

}  // namespace zantp::store
