#include "interchange/vcard_import.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "interchange/ascii_text.h"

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
  if (const std::string* pref = p.First("PREF")) {
    char* end = nullptr;
    const long n = std::strtol(pref->c_str(), &end, 10);
    if (end != pref->c_str() && *end == '\0' && n >= 1 && n <= 100) return static_cast<int>(n);
  }
  return p.Has("TYPE", "PREF") ? 1 : 0;
}

// The kinds that the TYPE parameters name, into *kinds, and the Preference.
void KindsAndPreference(const VcardProperty& p, std::vector<std::string>* kinds, int* pref) {
  kinds->clear();
  for (const VcardParam& param : p.params) {
    if (param.name != "TYPE") continue;
    for (const std::string& v : param.values) {
      size_t start = 0;
      for (size_t comma; (comma = v.find(',', start)) != std::string::npos; start = comma + 1)
        AddKind(kinds, std::string_view(v).substr(start, comma - start));
      AddKind(kinds, std::string_view(v).substr(start));
    }
  }
  *pref = Preference(p);
}

// KindsAndPreference, remembered by p's head (a head gives the same parameters each time).
void KindsAndPreference(const VcardProperty& p, CardScratch* scratch, std::vector<std::string>* kinds, int* pref) {
  constexpr size_t kHeads = 4;
  if (p.head.empty()) {  // a property that was not read from a text
    KindsAndPreference(p, kinds, pref);
    return;
  }
  CardScratch::Kinds* known = nullptr;
  for (CardScratch::Kinds& k : scratch->kinds)
    if (k.head == p.head) known = &k;
  if (known == nullptr) {
    if (scratch->kinds.size() < kHeads) {
      known = &scratch->kinds.emplace_back();
    } else {
      known = &scratch->kinds[scratch->nextKinds];
      scratch->nextKinds = (scratch->nextKinds + 1) % kHeads;
    }
    known->head = p.head;
    KindsAndPreference(p, &known->kinds, &known->pref);
  }
  *kinds = known->kinds;
  *pref = known->pref;
}

// Sets *to to text, from p.
void Set(ContactValue* to, std::string_view text, const VcardProperty& p) {
  if (text.empty()) to->text.clear();  // as many components are
  else to->text.assign(text);
  to->line = p.line;
  to->source = p.name;
}

// Appends the texts of pieces that are not empty to *to, each after sep when *to is not empty.
void AppendEach(std::string* to, const std::string_view* pieces, size_t count, std::string_view sep) {
  for (size_t i = 0; i < count; ++i) {
    if (pieces[i].empty()) continue;
    if (!to->empty()) to->append(sep);
    to->append(pieces[i]);
  }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLower(text[i]) != prefix[i]) return false;
  return true;
}

}  // namespace

void CardToContact(const Vcard& card, Contact* c, std::vector<std::string>* unused) {
  CardScratch scratch;
  CardToContact(card, c, unused, &scratch);
}

void CardToContact(const Vcard& card, Contact* c, std::vector<std::string>* unused, CardScratch* scratch) {
  c->Restart();
  std::vector<std::string_view>& parts = scratch->parts;
  c->line = card.line;
  const int v = card.version;
  bool nameSeen = false, fullSeen = false;
  std::vector<std::pair<int, ContactValue>> emails;
  for (const VcardProperty& p : card.properties) {
    const auto value = [&](std::string text) { return ContactValue{std::move(text), p.line, p.name}; };
    // The names compared below are short: a look at the first letter spares most compares.
    const char first = p.name.empty() ? '\0' : p.name[0];
    if (!p.binary && first != 'N' && first != 'F' && first != 'A' && first != 'T' && first != 'E' && first != 'O') {
      if (!Housekeeping(p.name)) unused->push_back(p.name);
      continue;
    }
    if (p.binary) {
      unused->push_back(p.name);
    } else if (p.name == "N"sv && !nameSeen) {
      nameSeen = true;
      VcardComponentViews(p.value(), v, " ", &scratch->strings, &parts);
      parts.resize(std::max<size_t>(parts.size(), 5));
      Set(&c->family, parts[0], p);
      Set(&c->given, parts[1], p);
      Set(&c->middle, parts[2], p);
      Set(&c->prefix, parts[3], p);
      Set(&c->suffix, parts[4], p);
      AppendEach(&c->suffix.text, parts.data() + 5, parts.size() - 5, " ");
    } else if (p.name == "FN"sv && !fullSeen) {
      fullSeen = true;
      VcardText(p.value(), v, &c->full.text);
      c->full.line = p.line;
      c->full.source = p.name;
    } else if (p.name == "ADR"sv) {
      VcardComponentViews(p.value(), v, ",", &scratch->strings, &parts);
      parts.resize(std::max<size_t>(parts.size(), 7));
      ContactAddress& a = c->AddAddress();
      // PO box, extended address, street: the street first, as a letter is written.
      Set(&a.street, parts[2], p);
      const std::string_view boxes[] = {parts[1], parts[0]};
      AppendEach(&a.street.text, boxes, 2, ", ");
      Set(&a.city, parts[3], p);
      Set(&a.region, parts[4], p);
      Set(&a.postal, parts[5], p);
      Set(&a.country, parts[6], p);
      AppendEach(&a.country.text, parts.data() + 7, parts.size() - 7, ", ");
      KindsAndPreference(p, scratch, &a.kinds, &a.pref);
      if (a.Empty()) c->DropAddress();
    } else if (p.name == "TEL"sv) {
      ContactPhone& phone = c->AddPhone();
      std::string& number = phone.number.text;
      VcardText(p.value(), v, &number);
      // A 4.0 number is often a tel: URI (its default value type), and any number may be one
      // with VALUE=uri; the number is what follows the scheme. A 3.0 or 2.1 number is text.
      const bool uri = p.Has("VALUE", "URI") || (v == 40 && !p.Has("VALUE", "TEXT"));
      if (uri && StartsWithNoCase(number, "tel:")) number.erase(0, 4);
      if (number.empty()) {
        c->DropPhone();
        continue;
      }
      phone.number.line = p.line;
      phone.number.source = p.name;
      KindsAndPreference(p, scratch, &phone.kinds, &phone.pref);
    } else if (p.name == "EMAIL"sv) {
      std::string address = VcardText(p.value(), v);
      if (!address.empty()) emails.emplace_back(Preference(p), value(std::move(address)));
    } else if (p.name == "NOTE"sv) {
      std::string note = VcardText(p.value(), v);
      if (!note.empty()) c->notes.push_back(value(std::move(note)));
    } else if (p.name == "ORG"sv) {
      std::string org;
      VcardComponentViews(p.value(), v, ",", &scratch->strings, &parts);
      AppendEach(&org, parts.data(), parts.size(), ", ");
      if (!org.empty()) c->orgs.push_back(value(std::move(org)));
    } else if (!Housekeeping(p.name)) {
      unused->push_back(p.name);
    }
  }
  c->Trim();
  // The preferred addresses first, in their order; the others as they came.
  std::stable_sort(emails.begin(), emails.end(), [](const auto& a, const auto& b) {
    return (a.first == 0 ? 101 : a.first) < (b.first == 0 ? 101 : b.first);
  });
  for (auto& e : emails) c->emails.push_back(std::move(e.second));
}

namespace {

// What reading cards gives, for the whole text or for a part of it: the versions named, what
// has no field, and each card's row (or its refusal, through the fitter's report).
class CardPlanner {
 public:
  CardPlanner(FieldFitter& fitter, std::map<std::string, long>* notImported) : fitter_(fitter), notImported_(notImported) {}
  // The card's row, or nullptr when it is refused.
  const ImportRow* Plan(const Vcard& card) {
    if (std::find(versions_.begin(), versions_.end(), card.version) == versions_.end()) versions_.push_back(card.version);
    unused_.clear();
    CardToContact(card, &contact_, &unused_, &scratch_);
    std::sort(unused_.begin(), unused_.end());
    unused_.erase(std::unique(unused_.begin(), unused_.end()), unused_.end());
    for (const std::string& name : unused_) ++(*notImported_)[name];
    return ContactToRecord(contact_, fitter_, &row_) ? &row_ : nullptr;
  }
  long line() const { return contact_.line; }
  const std::vector<int>& versions() const { return versions_; }

 private:
  FieldFitter& fitter_;
  std::map<std::string, long>* notImported_;
  std::vector<int> versions_;  // the few that the cards name
  Contact contact_;
  std::vector<std::string> unused_;
  CardScratch scratch_;
  ImportRow row_;
};

}  // namespace

bool PlanVcardImport(std::string_view text, FieldFitter& fitter, ImportPlan* plan, const RowSink& sink) {
  plan->unit = "card";
  CardPlanner planner(fitter, &plan->notImported);
  const size_t refusedBefore = fitter.report().refused;
  bool taking = true;
  const auto onCard = [&](const Vcard& card) {
    const ImportRow* row = planner.Plan(card);
    if (row == nullptr) {
      if (sink.refused) sink.refused(planner.line());
    } else if (taking) {
      taking = sink.take(*row);
    }
  };
  VcardError error;
  // With --skip-bad a broken card is named and passed over, and the reading goes on.
  const auto onBad = [&](const VcardError& e, long cardLine) {
    fitter.report().Add(ImportReport::Kind::kRefusal, e.message);
    if (sink.refused) sink.refused(cardLine);
  };
  const bool read = sink.skipBad ? ReadVcards(text, onCard, &error, onBad) : ReadVcards(text, onCard, &error);
  std::vector<int> versions = planner.versions();
  std::string names;
  std::sort(versions.begin(), versions.end());
  for (int v : versions) names += (names.empty() ? "" : ", ") + std::to_string(v / 10) + "." + std::to_string(v % 10);
  plan->kind = "a vCard file" + (names.empty() ? std::string() : " (version " + names + ")");
  if (!read) {
    fitter.report().Add(ImportReport::Kind::kRefusal, error.message);
    sink.Malformed(error.line);
    return false;
  }
  return fitter.report().refused == refusedBefore;
}

}  // namespace zantp::tool
