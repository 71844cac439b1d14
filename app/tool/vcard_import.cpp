/*
 * Turns the cards of a vCard text into rows for the address book. ReadVcards hands PlanVcardImport
 * one finished card at a time; CardToContact sorts its properties into a Contact, ContactToRecord
 * fits that to a record, and sink.take receives the row. The contact and the list of unused names
 * are reused from card to card, so they are cleared before use. Rows go out while the text is
 * still being read, so some may have been taken when a later error makes the result false.
 */
#include "app/tool/vcard_import.h"

#include <algorithm>
#include <cstdlib>

#include "app/tool/ascii_text.h"

namespace zantp::tool {
namespace {

using namespace std::string_view_literals;

// Properties that say nothing about the person: not worth a mention when left out.
bool Housekeeping(const std::string& name) {
  for (const char* n : {"PRODID", "REV", "UID", "KIND", "SOURCE", "CLIENTPIDMAP", "X-ABUID", "X-ABSHOWAS"})
    if (name == n) return true;
  return false;
}

// 1..100 from PREF=n (4.0), 1 from TYPE=PREF (2.1 and 3.0), else 0.
int Preference(const VcardProperty& p) {
  // A PREF that is not a whole number from 1 to 100, such as "5x" or 0, is passed over and TYPE
  // decides.
  if (const std::string* pref = p.First("PREF")) {
    char* end = nullptr;
    const long n = std::strtol(pref->c_str(), &end, 10);
    if (end != pref->c_str() && *end == '\0' && n >= 1 && n <= 100) return static_cast<int>(n);
  }
  return p.Has("TYPE", "PREF") ? 1 : 0;
}

std::vector<std::string> Kinds(const VcardProperty& p) {
  std::vector<std::string> kinds;
  for (const VcardParam& param : p.params) {
    if (param.name != "TYPE") continue;
    for (const std::string& v : param.values) {
      // A quoted list like TYPE="home,work" arrives as one value with its comma, so it is split
      // here into home and work.
      size_t start = 0;
      for (size_t comma; (comma = v.find(',', start)) != std::string::npos; start = comma + 1)
        AddKind(&kinds, std::string_view(v).substr(start, comma - start));
      AddKind(&kinds, std::string_view(v).substr(start));
    }
  }
  return kinds;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  // Only text is lowered, so prefix must be given in lower case.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLower(text[i]) != prefix[i]) return false;
  return true;
}

}  // namespace

void CardToContact(const Vcard& card, Contact* c, std::vector<std::string>* unused) {
  std::vector<std::string> parts;
  CardToContact(card, c, unused, &parts);
}

void CardToContact(const Vcard& card, Contact* c, std::vector<std::string>* unused, std::vector<std::string>* scratch) {
  c->Clear();
  std::vector<std::string>& parts = *scratch;
  c->line = card.line;
  const int v = card.version;
  bool nameSeen = false, fullSeen = false;
  std::vector<std::pair<int, ContactValue>> emails;
  for (const VcardProperty& p : card.properties) {
    const auto value = [&](std::string text) { return ContactValue{std::move(text), p.line, p.name}; };
    // The names compared below are short: a look at the first letter spares most compares.
    const char first = p.name.empty() ? '\0' : p.name[0];
    // Lets through the initials of N, NOTE, FN, ADR, TEL, EMAIL and ORG; a property handled below
    // needs its initial in this test. Binary ones go on to be listed as unused whatever their
    // name.
    if (!p.binary && first != 'N' && first != 'F' && first != 'A' && first != 'T' && first != 'E' && first != 'O') {
      if (!Housekeeping(p.name)) unused->push_back(p.name);
      continue;
    }
    if (p.binary) {
      unused->push_back(p.name);
    } else if (p.name == "N"sv && !nameSeen) {
      // Only the first N, like the first FN, counts; a further one falls through to the last
      // branch and is listed as unused.
      nameSeen = true;
      VcardComponents(p.value, v, " ", &parts);
      // Filled up to five, never cut: "Miller;Ann" gets three empty parts, while parts after the
      // fifth stay and are added to the suffix.
      parts.resize(std::max<size_t>(parts.size(), 5));
      c->family = value(parts[0]);
      c->given = value(parts[1]);
      c->middle = value(parts[2]);
      c->prefix = value(parts[3]);
      c->suffix = value(parts[4]);
      for (size_t i = 5; i < parts.size(); ++i)
        if (!parts[i].empty()) c->suffix.text += (c->suffix.text.empty() ? "" : " ") + parts[i];
    } else if (p.name == "FN"sv && !fullSeen) {
      fullSeen = true;
      c->full = value(VcardText(p.value, v));
    } else if (p.name == "ADR"sv) {
      VcardComponents(p.value, v, ",", &parts);
      parts.resize(std::max<size_t>(parts.size(), 7));
      ContactAddress a;
      // PO box, extended address, street: the street first, as a letter is written.
      std::string street = parts[2];
      // "12;Flat 2;1 Road" becomes "1 Road, Flat 2, 12".
      for (size_t i : {size_t{1}, size_t{0}})
        if (!parts[i].empty()) street += (street.empty() ? "" : ", ") + parts[i];
      a.street = value(street);
      a.city = value(parts[3]);
      a.region = value(parts[4]);
      a.postal = value(parts[5]);
      a.country = value(parts[6]);
      for (size_t i = 7; i < parts.size(); ++i)
        if (!parts[i].empty()) a.country.text += (a.country.text.empty() ? "" : ", ") + parts[i];
      a.kinds = Kinds(p);
      a.pref = Preference(p);
      if (!a.Empty()) c->addresses.push_back(std::move(a));
    } else if (p.name == "TEL"sv) {
      std::string number = VcardText(p.value, v);
      // A 4.0 number is often a tel: URI; the number is what follows the scheme.
      const bool text = p.Has("VALUE", "TEXT");
      if (!text && StartsWithNoCase(number, "tel:")) number.erase(0, 4);
      // Nothing is left of "tel:" alone, and such a property is dropped without being listed.
      if (number.empty()) continue;
      c->phones.push_back({value(std::move(number)), Kinds(p), Preference(p)});
    } else if (p.name == "EMAIL"sv) {
      std::string address = VcardText(p.value, v);
      if (!address.empty()) emails.emplace_back(Preference(p), value(std::move(address)));
    } else if (p.name == "NOTE"sv) {
      std::string note = VcardText(p.value, v);
      if (!note.empty()) c->notes.push_back(value(std::move(note)));
    } else if (p.name == "ORG"sv) {
      std::string org;
      VcardComponents(p.value, v, ",", &parts);
      for (const std::string& part : parts)
        if (!part.empty()) org += (org.empty() ? "" : ", ") + part;
      if (!org.empty()) c->orgs.push_back(value(std::move(org)));
    } else if (!Housekeeping(p.name)) {
      unused->push_back(p.name);
    }
  }
  // The preferred addresses first, in their order; the others as they came.
  std::stable_sort(emails.begin(), emails.end(), [](const auto& a, const auto& b) {
    // 0 means no preference and sorts as 101, behind 1 to 100. Preferences 0, 2, 1 give third,
    // second, first; equal ones keep their order.
    return (a.first == 0 ? 101 : a.first) < (b.first == 0 ? 101 : b.first);
  });
  for (auto& e : emails) c->emails.push_back(std::move(e.second));
}

bool PlanVcardImport(std::string_view text, FieldFitter& fitter, ImportPlan* plan, const RowSink& sink) {
  plan->unit = "card";
  std::vector<int> versions;  // the few that the file's cards name
  Contact contact;
  std::vector<std::string> unused, scratch;
  // The report may hold refusals from before this call, so the result rests on the count's growth.
  const size_t refusedBefore = fitter.report().refused;
  bool taking = true;
  VcardError error;
  const bool read = ReadVcards(
      text,
      [&](Vcard& card) {
        if (std::find(versions.begin(), versions.end(), card.version) == versions.end()) versions.push_back(card.version);
        unused.clear();
        CardToContact(card, &contact, &unused, &scratch);
        std::sort(unused.begin(), unused.end());
        // One mention a card: the numbers in notImported count cards, not properties.
        unused.erase(std::unique(unused.begin(), unused.end()), unused.end());
        for (const std::string& name : unused) ++plan->notImported[name];
        ImportRow row;
        if (!ContactToRecord(contact, fitter, &row)) {
          if (sink.refused) sink.refused(contact.line);
        } else if (taking) {
          // After take returns false no more rows are offered, but the remaining cards are still
          // read and fitted, so the report covers them too.
          taking = sink.take(row);
        }
      },
      &error);
  std::string names;
  std::sort(versions.begin(), versions.end());
  for (int v : versions) names += (names.empty() ? "" : ", ") + std::to_string(v / 10) + "." + std::to_string(v % 10);
  plan->kind = "a vCard file" + (names.empty() ? std::string() : " (version " + names + ")");
  if (!read) {
    fitter.report().Add(ImportReport::Kind::kRefusal, error.message);
    if (sink.refused) sink.refused(error.line);
    return false;
  }
  return fitter.report().refused == refusedBefore;
}

}  // namespace zantp::tool

