// A vCard file as records: each card read by the vCard reader becomes a Contact (N, FN, ADR,
// TEL with its types and preference, EMAIL, NOTE, ORG), then a record as the contact mapping
// says; the other properties are counted as not imported.
#pragma once

#include <string_view>

#include "interchange/contact.h"
#include "interchange/import_plan.h"
#include "interchange/vcard_reader.h"

namespace zantp::tool {

// The contact of one card; the names of its properties that have no field go to *unused.
void CardToContact(const Vcard& card, Contact* contact, std::vector<std::string>* unused);
// Room for the components of structured values, kept from card to card.
struct CardScratch {
  std::vector<std::string> strings;  // components that needed unescaping
  std::vector<std::string_view> parts;
  // The kinds and the preference of telephones and addresses by the head they were read from
  // (a file of cards alike has few heads): the last few heads seen.
  struct Kinds {
    std::string head;
    std::vector<std::string> kinds;
    int pref = 0;
  };
  std::vector<Kinds> kinds;
  size_t nextKinds = 0;  // the one to be replaced next
};
// The same with scratch space kept from card to card.
void CardToContact(const Vcard& card, Contact* contact, std::vector<std::string>* unused, CardScratch* scratch);

// Hands a row for each card of text to sink, through fitter (whose report is plan->report).
// False when the file is malformed or a value is refused.
bool PlanVcardImport(std::string_view text, FieldFitter& fitter, ImportPlan* plan, const RowSink& sink);

}  // namespace zantp::tool
