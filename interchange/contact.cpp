#include "interchange/contact.h"

#include <algorithm>

#include "interchange/ascii_text.h"
#include "interchange/book_text.h"
#include "store/record.h"

namespace zantp::tool {
namespace {

constexpr int kNotes = 8;

// The words of a text with one blank between them, so that names compare whatever their
// spacing.
std::string OneBlankApart(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : Trimmed(text)) {
    if (IsAsciiSpace(c)) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

Where At(int n, const ContactValue& v) { return Where{v.line, n, v.source}; }

// Texts joined with sep, the empty ones left out.
std::string Joined(std::initializer_list<std::string_view> texts, std::string_view sep) {
  std::string out;
  for (std::string_view t : texts) {
    if (t.empty()) continue;
    if (!out.empty()) out.append(sep);
    out.append(t);
  }
  return out;
}

std::string Label(const std::vector<std::string>& kinds) {
  std::string out;
  for (const std::string& k : kinds) out += (out.empty() ? "" : " ") + k;
  return out;
}

bool HasKind(const std::vector<std::string>& kinds, std::string_view kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The preferred one (the lowest pref above 0), else the first of the kind, else the first.
template <typename T>
const T* Choose(const std::vector<T>& items, std::string_view kind) {
  const T* best = nullptr;
  for (const T& t : items)
    if (t.pref > 0 && (best == nullptr || t.pref < best->pref)) best = &t;
  if (best != nullptr) return best;
  for (const T& t : items)
    if (HasKind(t.kinds, kind)) return &t;
  return items.empty() ? nullptr : &items.front();
}

// A text with no field of its own, for the notes.
struct Extra {
  std::string text;
  const ContactValue* from;
};


void ClearValue(ContactValue* v) {
  v->text.clear();
  v->line = 0;
  v->source = {};
}

// The next item of list after the given ones, blank: one kept from before, or a new one.
template <typename T, typename Blank>
T& Given(std::vector<T>* list, size_t* given, Blank blank) {
  if (*given == list->size()) {
    ++*given;
    return list->emplace_back();
  }
  T& item = (*list)[(*given)++];
  blank(&item);
  return item;
}

}  // namespace

void Contact::Clear() {
  Restart();
  phones.clear();
  addresses.clear();
}

void Contact::Restart() {
  line = 0;
  for (ContactValue* v : {&given, &family, &full, &prefix, &middle, &suffix}) ClearValue(v);
  emails.clear();
  orgs.clear();
  notes.clear();
  phonesGiven_ = addressesGiven_ = 0;
}

ContactPhone& Contact::AddPhone() {
  return Given(&phones, &phonesGiven_, [](ContactPhone* p) {
    ClearValue(&p->number);
    p->kinds.clear();
    p->pref = 0;
  });
}

ContactAddress& Contact::AddAddress() {
  return Given(&addresses, &addressesGiven_, [](ContactAddress* a) {
    for (ContactValue* v : {&a->street, &a->city, &a->region, &a->postal, &a->country}) ClearValue(v);
    a->kinds.clear();
    a->pref = 0;
  });
}

void Contact::Trim() {
  phones.resize(phonesGiven_);
  addresses.resize(addressesGiven_);
}

bool ContactAddress::Empty() const {
  return street.text.empty() && city.text.empty() && region.text.empty() && postal.text.empty() &&
         country.text.empty();
}

void AddKind(std::vector<std::string>* kinds, std::string_view text) {
  text = Trimmed(text);
  // Lower case in a buffer of its own: kinds are short words, and most are looked at only.
  char lower[32];
  std::string longer;
  std::string_view kind;
  if (text.size() <= sizeof lower) {
    for (size_t i = 0; i < text.size(); ++i) lower[i] = AsciiLower(text[i]);
    kind = std::string_view(lower, text.size());
  } else {
    for (char c : text) longer += AsciiLower(c);
    kind = longer;
  }
  // Kinds that say nothing a reader of the notes needs.
  if (kind.empty() || kind == "voice" || kind == "pref" || kind == "internet" || kind == "x400" ||
      kind.substr(0, 2) == "x-")
    return;
  if (kind == "cell" || kind == "cellular" || kind == "iphone") kind = "mobile";
  if (kind == "business") kind = "work";
  if (!HasKind(*kinds, kind)) kinds->emplace_back(kind);
}

void ChooseFields(const Contact& c, ContactFields* f) {
  // The name: given and family names, else the full name split, else the organisation.
  // (Pointers to the contact's own values, and copies only where a value is made anew.)
  f->first = &c.given;
  f->last = &c.family;
  f->orgAsName = nullptr;
  f->fullUsed = false;
  if (Trimmed(f->first->text).empty() && Trimmed(f->last->text).empty()) {
    const std::string_view full = Trimmed(c.full.text);
    // An organisation's own card names it as its full name: the name stays whole.
    for (const ContactValue& o : c.orgs)
      if (!full.empty() && Trimmed(o.text) == full) f->orgAsName = &o;
    if (f->orgAsName != nullptr) {
      f->last = f->orgAsName;
      f->fullUsed = true;
    } else if (!full.empty()) {
      const size_t blank = full.find_last_of(" \t");
      f->split[0] = c.full;
      f->split[1] = c.full;
      f->split[0].text = blank == std::string_view::npos ? "" : std::string(Trimmed(full.substr(0, blank)));
      f->split[1].text = blank == std::string_view::npos ? std::string(full) : std::string(full.substr(blank + 1));
      f->first = &f->split[0];
      f->last = &f->split[1];
      f->fullUsed = true;
    } else if (!c.orgs.empty()) {
      f->orgAsName = &c.orgs.front();
      f->last = f->orgAsName;
    }
  }
  f->address = Choose(c.addresses, "home");
  f->phone = Choose(c.phones, "mobile");
}

bool SetChosenFields(const ContactFields& f, FieldFitter& fitter, store::DataRecord* record) {
  bool ok = true;
  const auto set = [&](int n, const ContactValue& v) {
    if (!v.text.empty()) ok = fitter.SetField(record, n, v.text, At(n, v)) && ok;
  };
  set(1, *f.first);
  set(2, *f.last);
  if (f.address != nullptr) {
    set(3, f.address->street);
    set(4, f.address->city);
    set(5, f.address->region);
    set(6, f.address->postal);
  }
  if (f.phone != nullptr) set(7, f.phone->number);
  return ok;
}

bool ContactToRecord(const Contact& c, FieldFitter& fitter, ImportRow* row) {
  row->line = c.line;
  row->record.bytes.fill(0);
  ContactFields chosen;
  ChooseFields(c, &chosen);
  bool ok = SetChosenFields(chosen, fitter, &row->record);
  const ContactValue* orgAsName = chosen.orgAsName;
  bool fullUsed = chosen.fullUsed;

  std::vector<Extra> extras;
  // The full name when it says more than the two names do (a title, a middle name); without
  // one, the parts of the name put together.
  ContactValue joined;
  const ContactValue* fullValue = &c.full;
  if (Trimmed(c.full.text).empty() && !(c.prefix.text.empty() && c.middle.text.empty() && c.suffix.text.empty())) {
    joined.text = Joined({c.prefix.text, c.given.text, c.middle.text, c.family.text, c.suffix.text}, " ");
    joined.line = !c.middle.text.empty() ? c.middle.line : !c.prefix.text.empty() ? c.prefix.line : c.suffix.line;
    joined.source = !c.middle.text.empty() ? c.middle.source : !c.prefix.text.empty() ? c.prefix.source : c.suffix.source;
    fullValue = &joined;
  }
  const ContactValue& full = *fullValue;
  // (The full name that export writes, "given family", needs no closer look.)
  if (!fullUsed && full.text.size() == c.given.text.size() + 1 + c.family.text.size() &&
      full.text.compare(0, c.given.text.size(), c.given.text) == 0 && full.text[c.given.text.size()] == ' ' &&
      full.text.compare(c.given.text.size() + 1, std::string::npos, c.family.text) == 0)
    fullUsed = true;
  if (!fullUsed && !Trimmed(full.text).empty()) {
    const std::string f = OneBlankApart(full.text), g = OneBlankApart(c.given.text), l = OneBlankApart(c.family.text);
    if (!f.empty() && f != g && f != l && f != OneBlankApart(g + " " + l) && f != OneBlankApart(l + " " + g) &&
        f != OneBlankApart(l + ", " + g))
      extras.push_back({std::string(Trimmed(full.text)), &full});
  }
  for (const ContactValue& e : c.emails) extras.push_back({e.text, &e});
  for (const ContactValue& o : c.orgs)
    if (&o != orgAsName) extras.push_back({o.text, &o});

  const ContactAddress* address = chosen.address;
  const ContactPhone* phone = chosen.phone;
  for (const ContactPhone& p : c.phones) {
    if (&p == phone) continue;
    const std::string label = Label(p.kinds);
    extras.push_back({label.empty() ? p.number.text : label + ": " + p.number.text, &p.number});
  }
  if (address != nullptr && !address->country.text.empty()) extras.push_back({address->country.text, &address->country});
  for (const ContactAddress& a : c.addresses) {
    if (&a == address) continue;
    const std::string label = Label(a.kinds);
    const std::string street = HasLineBreak(a.street.text) ? JoinLines(a.street.text, ", ") : a.street.text;
    const std::string text = Joined(
        {street, a.city.text, Joined({a.region.text, a.postal.text}, " "), a.country.text}, ", ");
    const ContactValue& from = !a.street.text.empty() ? a.street : !a.city.text.empty() ? a.city : a.country;
    extras.push_back({label.empty() ? text : label + ": " + text, &from});
  }

  // Without notes or extras the notes stay empty, as most cards' do.
  if (c.notes.empty() && extras.empty()) return ok;
  // The notes, then each extra while it fits whole.
  ContactValue notes;
  notes.line = c.notes.empty() ? c.line : c.notes.front().line;
  notes.source = c.notes.empty() ? std::string_view() : c.notes.front().source;
  for (const ContactValue& n : c.notes) notes.text = Joined({notes.text, n.text}, "; ");
  // The notes are one line, and what is listed about them quotes that line.
  if (HasLineBreak(notes.text)) notes.text = JoinLines(notes.text, " ");
  std::string text;
  std::vector<std::string> how;
  if (!fitter.ToCp437(notes.text, At(kNotes, notes), &text, &how) ||
      !fitter.Fit(kNotes, &text, notes.text, how, At(kNotes, notes)))
    return false;
  const size_t width = static_cast<size_t>(store::kFieldSlots[kNotes - 1].width);
  for (Extra& e : extras) {
    if (HasLineBreak(e.text)) e.text = JoinLines(e.text, " ");
    std::string extra;
    std::vector<std::string> changed;
    const Where where = At(kNotes, *e.from);
    if (!fitter.ToCp437(e.text, where, &extra, &changed)) {
      ok = false;
      continue;
    }
    const size_t needed = text.empty() ? extra.size() : text.size() + 2 + extra.size();
    if (needed > width) {
      fitter.report().Add(ImportReport::Kind::kLeftOut,
                          "line " + std::to_string(e.from->line) +
                              (e.from->source.empty() ? "" : " (" + std::string(e.from->source) + ")") + ": " +
                              Quoted(e.text) + " left out of the notes, which have no room for it");
      continue;
    }
    fitter.ReportChange(where, e.text, extra, changed);
    text = text.empty() ? extra : text + "; " + extra;
  }
  if (!ok) return false;
  row->record.SetField(kNotes, text.c_str());
  return true;
}

}  // namespace zantp::tool
