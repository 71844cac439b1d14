// The eight fields of one card file, as a two-way sync with a folder of cards sees them: read
// out of the card as the import maps it (but the notes are the first NOTE alone), and written
// back by rewriting only the properties behind the fields that changed. Every other byte of
// the file (other properties, their order and folding, a byte order mark, text after
// END:VCARD) stays as it was, and a card written here reads back with the texts written.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "store/record.h"

namespace zantp::tool {

struct CardFields {
  std::array<std::string, store::kFieldCount> texts;  // fields 1..8 at 0..7: CP437, each within its field's width (fitted)
  std::string uid;                    // the card's UID value, unescaped; empty when it has none
  std::vector<std::string> changes;   // the fitting's lines (values cut, letters changed): the card keeps the full value
};

// Reads a card file that holds exactly one vCard (2.1, 3.0 or 4.0). False, with *error a sentence
// naming the line ("line 7: ..."; "holds 2 cards"; "holds no card"), when it is not one readable card.
bool ReadCardFields(std::string_view bytes, CardFields* fields, std::string* error);

// *out: the card with the properties behind every field whose text differs between before
// (CP437 texts of fields 1..8, as the card's record held them when the two were last in step)
// and after written anew from after; every other line byte for byte as it was.
//   - first or last name: N's family and given names (its other parts kept), and FN as
//     "first last"; N and FN are added when missing;
//   - address, city, state, zip code: the street, locality, region and postal code of the
//     address the fields were read from (post box, extended address and country kept while
//     the address field still ends in them); a card without one gets a new ADR, and an ADR
//     left with no part at all goes;
//   - telephone and notes: the value of the TEL (the first NOTE) they were read from; a new
//     one is added, an emptied one goes.
// A rewritten property keeps its group and parameters but CHARSET and a quoted-printable
// ENCODING (its value is written in UTF-8: 2.1 says CHARSET=UTF-8 when it is not ASCII, and
// quoted-printable again for a value that holds a line break), is folded at 75 octets and
// ends as the card's lines do; new lines go just before END:VCARD.
// False, with *error, when the card is not one readable card (as ReadCardFields says), or
// when a text cannot be written in its version: vCard 2.1 has no way to write a backslash
// before a semicolon.
// A field emptied in a card that has another property of its kind (a second TEL, ADR or
// NOTE; an ORG for the names) then reads as that one: ReadCardFields of the card written
// says what the card now gives.
bool UpdateCardFields(std::string_view bytes, const std::array<std::string, store::kFieldCount>& before,
                      const store::DataRecord& after, std::string* out, std::string* error);

// *out: the card with its UID replaced by uid (added when it has none) and all eight fields
// written from record: the copy of a card that a conflict keeps as a card of its own.
bool CopyCardAs(std::string_view bytes, std::string_view uid, const store::DataRecord& record, std::string* out,
                std::string* error);

// The same two, with *written the fields that the card written reads with (ReadCardFields of
// *out, with no second reading): the texts to keep as the ones the card and its record were
// last in step with, as they differ from the record's where an emptied field reads another
// property of its kind.
bool UpdateCardFields(std::string_view bytes, const std::array<std::string, store::kFieldCount>& before,
                      const store::DataRecord& after, std::string* out, std::string* error, CardFields* written);
bool CopyCardAs(std::string_view bytes, std::string_view uid, const store::DataRecord& record, std::string* out,
                std::string* error, CardFields* written);

}  // namespace zantp::tool
