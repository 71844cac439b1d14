// A person as an outside address book holds them (a vCard, a row of a contact program's CSV
// export), and how such a person goes into the eight fields of a record:
//   - first and last name from the given and family names; when both are empty, from the full
//     name split at its last blank, else the organisation as the last name;
//   - address, city, state and zip code from the preferred address, else the home address,
//     else the first one;
//   - the telephone: the preferred number, else the mobile one, else the first one;
//   - the notes: the notes, then what has no field of its own, each while it fits whole: the
//     full name when it says more than the two names, the e-mail addresses, the organisation,
//     the other telephones (with their kind: "work: 555 0100"), the country, the other
//     addresses. What does not fit is listed as left out, never cut.
#pragma once

#include <string>
#include <vector>

#include "interchange/field_fit.h"
#include "interchange/import_row.h"

namespace zantp::tool {

// One text of a contact, with where it came from for messages.
struct ContactValue {
  std::string text;    // UTF-8
  long line = 0;       // of the property or the row
  std::string_view source;  // "N", "column \"Given Name\"": text that outlives the contact
};

// The kinds of telephones and addresses that the mapping tells apart, lower case ("mobile",
// "home", "work", "fax", "pager", or another label as the source writes it).
struct ContactPhone {
  ContactValue number;
  std::vector<std::string> kinds;
  int pref = 0;  // 0 not preferred; else 1 (most) to 100 (least)
};

struct ContactAddress {
  ContactValue street, city, region, postal, country;
  std::vector<std::string> kinds;
  int pref = 0;
  bool Empty() const;
};

struct Contact {
  long line = 0;  // where the card or row begins
  ContactValue given, family, full;
  ContactValue prefix, middle, suffix;  // parts of the name with no field
  std::vector<ContactPhone> phones;
  std::vector<ContactAddress> addresses;
  std::vector<ContactValue> emails, orgs, notes;

  // Back to a Contact() that keeps the room its texts and lists have taken, for a reader that
  // fills one contact after another.
  void Clear();

  // For a reader that fills one contact after another and keeps the room of the telephones
  // and addresses as well: Restart is Clear but for those, which stay where they are; each
  // AddPhone (AddAddress) gives the next of them back blank, or a new one at the end; and
  // Trim drops the ones not given back. Between Restart and Trim the lists are added to only
  // so; DropPhone (DropAddress) takes back the last one given.
  void Restart();
  ContactPhone& AddPhone();
  ContactAddress& AddAddress();
  void DropPhone() { --phonesGiven_; }
  void DropAddress() { --addressesGiven_; }
  void Trim();

 private:
  size_t phonesGiven_ = 0, addressesGiven_ = 0;  // since Restart
};

// Adds a kind to a list, once, in lower case and in the words of the mapping ("CELL" and
// "iPhone" as "mobile", "Business" as "work"); kinds that say nothing ("voice", "pref",
// "internet", "x-..." ones) are not added.
void AddKind(std::vector<std::string>* kinds, std::string_view text);

// The values of a contact that fill fields 1..7, as the header says: pointers into the contact,
// or into split when the full name was split (so not to be copied).
struct ContactFields {
  const ContactValue* first = nullptr;
  const ContactValue* last = nullptr;
  const ContactValue* orgAsName = nullptr;  // the organisation taken as the last name, or nullptr
  bool fullUsed = false;                    // the full name went into the two names
  const ContactAddress* address = nullptr;  // the address of fields 3..6, or nullptr
  const ContactPhone* phone = nullptr;      // the telephone of field 7, or nullptr
  ContactValue split[2];                    // the full name split into the two names

  ContactFields() = default;
  ContactFields(const ContactFields&) = delete;
  ContactFields& operator=(const ContactFields&) = delete;
};
void ChooseFields(const Contact& contact, ContactFields* fields);
// Sets fields 1..7 of *record from the chosen values that are not empty, through fitter. False
// when one is refused (the fitter's report has the reason).
bool SetChosenFields(const ContactFields& fields, FieldFitter& fitter, store::DataRecord* record);

// Fills row from contact, as the header says. False when a value is refused (the fitter's
// report has the reasons); leftOut lines go to the report too.
bool ContactToRecord(const Contact& contact, FieldFitter& fitter, ImportRow* row);

}  // namespace zantp::tool
