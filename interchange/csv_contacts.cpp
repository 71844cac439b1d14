// The header titles are compared folded (lower-case letters and digits only), so "E-mail 1 -
// Value", "e-mail 1 value" and "EMAIL1VALUE" are one title. A title is looked up in the table
// of plain titles first, then read as a numbered web mail column ("phone" 2 "value"), then as
// an address or telephone column with a prefix ("home" "street", "business" "phone").
#include "interchange/csv_contacts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "interchange/ascii_text.h"
#include "interchange/book_format.h"
#include "interchange/csv_table.h"

namespace zantp::tool {
namespace {

// What the cells of a column feed. The three kind roles fill no field of the contact themselves;
// they describe the value columns of their group. Ignored columns are recognised so that Row
// passes over them without counting them as not imported.
enum class Role {
  kGiven, kMiddle, kFamily, kFull, kPrefix, kSuffix, kOrg, kNotes,
  kEmail, kEmailKind, kPhone, kPhoneKind,
  kStreet, kExtended, kPoBox, kCity, kRegion, kPostal, kCountry, kFormatted, kAddressKind,
  kIgnored,  // known, and not worth a mention when left out
};

// Plain titles have an empty group, so "Street" and "City" build one address together, while plain
// telephone columns still give a telephone each.
struct ColumnRole {
  Role role;
  std::string group;  // the columns of one telephone, e-mail or address share a group
  std::string kind;   // of a telephone or an address, when the title says it
  bool pref = false;  // the title names the primary one
};

// The title must be written here as FoldedTitle gives it, since it is compared whole. The kind may
// be several words with blanks between: "home fax" is read by ReadKind as two kinds.
struct PlainTitle {
  const char* folded;
  Role role;
  const char* kind;
  bool pref;
};

// Some titles with digits have to stand here because the later readings miss them: "email2address"
// would split into "email", "2", "address", which no numbered form accepts, and "homephone2" has
// nothing after its number.
constexpr PlainTitle kPlainTitles[] = {
    {"firstname", Role::kGiven, "", false},      {"givenname", Role::kGiven, "", false},
    {"first", Role::kGiven, "", false},          {"middlename", Role::kMiddle, "", false},
    {"additionalname", Role::kMiddle, "", false}, {"lastname", Role::kFamily, "", false},
    {"familyname", Role::kFamily, "", false},    {"surname", Role::kFamily, "", false},
    {"last", Role::kFamily, "", false},          {"name", Role::kFull, "", false},
    {"displayname", Role::kFull, "", false},     {"fullname", Role::kFull, "", false},
    {"formattedname", Role::kFull, "", false},   {"title", Role::kPrefix, "", false},
    {"nameprefix", Role::kPrefix, "", false},    {"prefix", Role::kPrefix, "", false},
    {"suffix", Role::kSuffix, "", false},        {"namesuffix", Role::kSuffix, "", false},
    {"company", Role::kOrg, "", false},          {"companyname", Role::kOrg, "", false},
    {"organization", Role::kOrg, "", false},     {"organisation", Role::kOrg, "", false},
    {"organizationname", Role::kOrg, "", false}, {"organisationname", Role::kOrg, "", false},
    {"notes", Role::kNotes, "", false},          {"note", Role::kNotes, "", false},
    {"remarks", Role::kNotes, "", false},        {"email", Role::kEmail, "", false},
    {"emailaddress", Role::kEmail, "", false},   {"primaryemail", Role::kEmail, "", true},
    {"secondaryemail", Role::kEmail, "", false}, {"email2address", Role::kEmail, "", false},
    {"email3address", Role::kEmail, "", false},  {"mobile", Role::kPhone, "mobile", false},
    {"mobilephone", Role::kPhone, "mobile", false}, {"mobilenumber", Role::kPhone, "mobile", false},
    {"cell", Role::kPhone, "mobile", false},     {"cellphone", Role::kPhone, "mobile", false},
    {"homephone", Role::kPhone, "home", false},  {"homephone2", Role::kPhone, "home", false},
    {"businessphone", Role::kPhone, "work", false}, {"businessphone2", Role::kPhone, "work", false},
    {"workphone", Role::kPhone, "work", false},  {"companymainphone", Role::kPhone, "work", false},
    {"fax", Role::kPhone, "fax", false},         {"faxnumber", Role::kPhone, "fax", false},
    {"homefax", Role::kPhone, "home fax", false}, {"businessfax", Role::kPhone, "work fax", false},
    {"workfax", Role::kPhone, "work fax", false}, {"otherfax", Role::kPhone, "fax", false},
    {"pager", Role::kPhone, "pager", false},     {"pagernumber", Role::kPhone, "pager", false},
    {"phone", Role::kPhone, "", false},          {"telephone", Role::kPhone, "", false},
    {"tel", Role::kPhone, "", false},            {"phonenumber", Role::kPhone, "", false},
    {"telephonenumber", Role::kPhone, "", false}, {"primaryphone", Role::kPhone, "", true},
    {"otherphone", Role::kPhone, "other", false}, {"carphone", Role::kPhone, "car", false},
    {"address", Role::kStreet, "", false},       {"street", Role::kStreet, "", false},
    {"streetaddress", Role::kStreet, "", false}, {"address2", Role::kExtended, "", false},
    {"city", Role::kCity, "", false},            {"town", Role::kCity, "", false},
    {"state", Role::kRegion, "", false},         {"province", Role::kRegion, "", false},
    {"region", Role::kRegion, "", false},        {"zip", Role::kPostal, "", false},
    {"zipcode", Role::kPostal, "", false},       {"postalcode", Role::kPostal, "", false},
    {"postcode", Role::kPostal, "", false},      {"country", Role::kCountry, "", false},
    {"countryregion", Role::kCountry, "", false}, {"groupmembership", Role::kIgnored, "", false},
    {"labels", Role::kIgnored, "", false},       {"fileas", Role::kIgnored, "", false},
    {"emailtype", Role::kIgnored, "", false},    {"emaildisplayname", Role::kIgnored, "", false},
};

// The part of a prefixed address column after its prefix.
constexpr std::pair<const char*, Role> kAddressParts[] = {
    {"street", Role::kStreet},        {"address", Role::kStreet},     {"street2", Role::kExtended},
    {"street3", Role::kExtended},     {"address2", Role::kExtended},  {"pobox", Role::kPoBox},
    {"postofficebox", Role::kPoBox},  {"city", Role::kCity},          {"state", Role::kRegion},
    {"region", Role::kRegion},        {"postalcode", Role::kPostal},  {"zipcode", Role::kPostal},
    {"zip", Role::kPostal},           {"country", Role::kCountry},    {"countryregion", Role::kCountry},
    {"formatted", Role::kFormatted},  {"extendedaddress", Role::kExtended}, {"type", Role::kAddressKind},
    {"label", Role::kAddressKind},
};

// Matches the whole rest, not its beginning, so "street2" is an extended line and never taken for
// "street".
std::optional<Role> AddressPart(std::string_view rest) {
  for (const auto& [name, role] : kAddressParts)
    if (rest == name) return role;
  return std::nullopt;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "phone2value" as ("phone", "2", "value"); nullopt when it is not a word, a number and a rest.
std::optional<std::array<std::string_view, 3>> Numbered(std::string_view f) {
  // Only the first run of digits counts, and the rest may hold more: "address1street2" gives
  // "address", "1", "street2". A title that begins with a digit is no numbered one.
  size_t digits = f.find_first_of("0123456789");
  if (digits == std::string_view::npos || digits == 0) return std::nullopt;
  size_t end = f.find_first_not_of("0123456789", digits);
  // A number at the very end is not split off, which leaves "homeaddress2" to the reading by
  // prefix, where it becomes the second line of the home address.
  if (end == std::string_view::npos) return std::nullopt;
  return std::array<std::string_view, 3>{f.substr(0, digits), f.substr(digits, end - digits), f.substr(end)};
}

// The first reading that fits wins, so the order of the three matters. Nullopt means an unknown
// column, whose filled cells Row counts as not imported.
std::optional<ColumnRole> RecogniseColumn(std::string_view title) {
  const std::string f = FoldedTitle(title);
  // A title without letters or digits folds to nothing and can name no role.
  if (f.empty()) return std::nullopt;
  for (const PlainTitle& t : kPlainTitles)
    if (f == t.folded) return ColumnRole{t.role, "", t.kind, t.pref};
  if (auto n = Numbered(f)) {
    const auto [word, number, rest] = *n;
    // The word is part of the group because numbers repeat between lists: "phone1" and "email1"
    // must not share kinds, while "Phone 1 - Type" and "Phone 1 - Value" must.
    const std::string group = std::string(word) + std::string(number);
    const bool kindColumn = rest == "type" || rest == "label";
    if (word == "email") {
      if (kindColumn) return ColumnRole{Role::kEmailKind, group, "", false};
      if (rest == "value") return ColumnRole{Role::kEmail, group, "", false};
    } else if (word == "phone") {
      if (kindColumn) return ColumnRole{Role::kPhoneKind, group, "", false};
      if (rest == "value") return ColumnRole{Role::kPhone, group, "", false};
    } else if (word == "address") {
      if (std::optional<Role> part = AddressPart(rest)) return ColumnRole{*part, group, "", false};
    } else if (word == "organization" || word == "organisation") {
      if (rest == "name") return ColumnRole{Role::kOrg, group, "", false};
      if (kindColumn) return ColumnRole{Role::kIgnored, group, "", false};
    }
    // A title of numbered form that matched nothing above ends here and is not tried with a
    // prefix: "homeaddress2street" stays unknown.
    return std::nullopt;
  }
  for (const char* prefix : {"home", "business", "work", "other"}) {
    if (!StartsWith(f, prefix)) continue;
    const std::string_view rest = std::string_view(f).substr(std::string_view(prefix).size());
    // "Business Street" and "Work City" thus fall into the one group "work" and fill the same
    // address.
    const std::string kind = std::string_view(prefix) == "business" ? "work" : prefix;
    // The prefix already gives the kind, so a "Home Type" column is left unknown. Kind columns
    // therefore come only from numbered titles.
    if (std::optional<Role> part = AddressPart(rest); part && *part != Role::kAddressKind)
      return ColumnRole{*part, kind, kind, false};
  }
  return std::nullopt;
}

// The organisation counts as a name because it can become the last name of the record. A middle
// name, prefix or suffix alone does not.
bool IsNameRole(Role r) { return r == Role::kGiven || r == Role::kFamily || r == Role::kFull || r == Role::kOrg; }

// Web mail exports put several values in one cell with " ::: " between them (and a terminal
// address book its e-mail addresses with commas, given as separator).
std::vector<std::string_view> Values(std::string_view cell, std::string_view separator = " ::: ") {
  // The pieces are views into the caller's text and must not outlive it. There is always at least
  // one, and pieces may be empty, as for an empty cell or a separator at the end, so callers pass
  // over those.
  std::vector<std::string_view> out;
  for (size_t at; (at = cell.find(separator)) != std::string_view::npos; cell.remove_prefix(at + separator.size()))
    out.push_back(cell.substr(0, at));
  out.push_back(cell);
  return out;
}

// A kind cell ("* Mobile", "Work Fax"): "* " marks the primary one in web mail exports.
void ReadKind(std::string_view cell, std::vector<std::string>* kinds, int* pref) {
  // The preference is only ever set here, never taken back, so a value the caller already has
  // survives a cell without the mark.
  if (StartsWith(cell, "* ")) {
    *pref = 1;
    cell.remove_prefix(2);
  }
  // Each word goes to AddKind by itself: "* Work Fax" sets the preference to 1 and adds "work" and
  // "fax".
  size_t start = 0;
  for (size_t blank; (blank = cell.find(' ', start)) != std::string_view::npos; start = blank + 1)
    AddKind(kinds, cell.substr(start, blank - start));
  AddKind(kinds, cell.substr(start));
}

// Turns the rows of one CSV text into import rows. Header must run once, before the first Row: it
// works out role, source and group by column number, and Row reads its cells by the same numbers.
// Of the state that Row changes, only taking_ carries meaning from one row to the next; the lists
// by group are reset each time.
class ContactCsv {
 public:
  // Fitter, plan and sink are not owned and must outlive the reader; the sink is held by
  // reference, not copied.
  ContactCsv(FieldFitter& fitter, ImportPlan* plan, const RowSink& sink) : fitter_(fitter), plan_(plan), sink_(sink) {}

  // Roles, sources and groups are appended to, not replaced, so a second call would put them out
  // of step with the titles.
  void Header(const CsvRow& row) {
    titles_ = row.fields;
    headerLine_ = row.line;
    std::vector<std::string> groupNames;
    for (const std::string& t : titles_) {
      roles_.push_back(RecogniseColumn(t));
      // Every ContactValue made in Row has a view of one of these strings as its source, so the
      // list must not change once rows are read.
      sources_.push_back("column \"" + t + "\"");
      // The columns of one telephone, e-mail address or address share a group number.
      size_t g = 0;
      // An unknown column keeps group 0, which is never used, since Row checks the role first.
      if (roles_.back()) {
        const std::string& name = roles_.back()->group;
        // Groups are numbered as they first appear: "First Name", "Phone 1 - Type", "Phone 1 -
        // Value" get 0, 1, 1.
        g = static_cast<size_t>(std::find(groupNames.begin(), groupNames.end(), name) - groupNames.begin());
        if (g == groupNames.size()) groupNames.push_back(name);
      }
      groupOf_.push_back(g);
    }
    groups_ = std::max<size_t>(groupNames.size(), 1);
  }

  void Row(const CsvRow& row) {
    // With a cell too few or too many, there is no telling which column each belongs to, so the
    // whole row is refused. The check also keeps every index by column below within the row.
    if (row.fields.size() != titles_.size()) {
      fitter_.report().Add(ImportReport::Kind::kRefusal, ColumnCountMismatch(row, headerLine_, titles_.size()));
      if (sink_.refused) sink_.refused(row.line);
      return;
    }
    Contact c;
    c.line = row.line;
    // By group: where its address is in c (or none), the kinds and the preference that its
    // kind column gives, its formatted address.
    constexpr size_t kNone = SIZE_MAX;
    addressOf_.assign(groups_, kNone);
    kindsOf_.resize(groups_);
    // Kinds left from the row before would otherwise be given to this contact's telephones and
    // addresses.
    for (auto& k : kindsOf_) k.clear();
    prefOf_.assign(groups_, 0);
    formatted_.assign(groups_, nullptr);
    // The kind columns first: they say what the value columns of their group hold.
    for (size_t i = 0; i < titles_.size(); ++i) {
      // A separate pass, because a kind column may stand to the right of its value column.
      const std::optional<ColumnRole>& r = roles_[i];
      if (r && (r->role == Role::kPhoneKind || r->role == Role::kEmailKind || r->role == Role::kAddressKind))
        ReadKind(row.fields[i], &kindsOf_[groupOf_[i]], &prefOf_[groupOf_[i]]);
    }
    // The number is 1 for a preferred address and 0 otherwise; it serves only to order the list
    // below.
    std::vector<std::pair<int, ContactValue>> emails;
    for (size_t i = 0; i < titles_.size(); ++i) {
      const std::string& cell = row.fields[i];
      if (cell.empty()) continue;
      const std::optional<ColumnRole>& r = roles_[i];
      if (!r) {
        // Counts filled cells, not columns, so a column that is empty in every row is not
        // mentioned. One without a title has no name to report and is passed over.
        if (!titles_[i].empty()) ++plan_->notImported[sources_[i]];
        continue;
      }
      const ContactValue v{cell, row.line, sources_[i]};
      const size_t g = groupOf_[i];
      // When several columns feed one value, their texts are joined in column order and the source
      // stays that of the first: "12 Elm St" and "Flat 3" with ", " give "12 Elm St, Flat 3".
      const auto append = [&](ContactValue* to, const char* sep) {
        if (to->text.empty()) *to = v;
        else to->text += sep + cell;
      };
      switch (r->role) {
        case Role::kGiven: append(&c.given, " "); break;
        case Role::kMiddle: append(&c.middle, " "); break;
        case Role::kFamily: append(&c.family, " "); break;
        case Role::kFull: append(&c.full, " "); break;
        case Role::kPrefix: append(&c.prefix, " "); break;
        case Role::kSuffix: append(&c.suffix, " "); break;
        case Role::kOrg: c.orgs.push_back(v); break;
        case Role::kNotes: c.notes.push_back(v); break;
        // Splits twice, so "a, b ::: c" gives three addresses. All of them take the preference of
        // the title or of the group's kind column.
        case Role::kEmail:
          for (std::string_view value : Values(cell))
            for (std::string_view e : Values(value, ","))
              if (!Trimmed(e).empty())
                emails.emplace_back(r->pref || prefOf_[g] > 0 ? 1 : 0,
                                    ContactValue{std::string(Trimmed(e)), v.line, v.source});
          break;
        case Role::kPhone:
          // Each number of the cell becomes a telephone of its own with the same kinds and
          // preference. The kinds of the title come before those of the kind column.
          for (std::string_view number : Values(cell)) {
            if (number.empty()) continue;
            ContactPhone p{{std::string(number), v.line, v.source}, {}, r->pref ? 1 : prefOf_[g]};
            ReadKind(r->kind, &p.kinds, &p.pref);
            for (const std::string& k : kindsOf_[g]) AddKind(&p.kinds, k);
            c.phones.push_back(std::move(p));
          }
          break;
        // Only a pointer into the row, good until Row returns; whether it is needed is known only
        // after all columns are read.
        case Role::kFormatted: formatted_[g] = &cell; break;
        case Role::kStreet: case Role::kExtended: case Role::kPoBox: case Role::kCity:
        case Role::kRegion: case Role::kPostal: case Role::kCountry: {
          // The address is made at its first filled part, so a group with nothing but empty cells
          // adds none. An index is kept rather than a pointer because the list may move as it
          // grows.
          if (addressOf_[g] == kNone) {
            addressOf_[g] = c.addresses.size();
            c.addresses.emplace_back();
            ReadKind(r->kind, &c.addresses.back().kinds, &c.addresses.back().pref);
            for (const std::string& k : kindsOf_[g]) AddKind(&c.addresses.back().kinds, k);
            if (prefOf_[g] > 0) c.addresses.back().pref = 1;
          }
          ContactAddress& a = c.addresses[addressOf_[g]];
          // Extended lines and post office boxes have no part of their own and join the street.
          ContactValue* part = r->role == Role::kCity ? &a.city : r->role == Role::kRegion ? &a.region
                             : r->role == Role::kPostal ? &a.postal : r->role == Role::kCountry ? &a.country
                             : &a.street;
          append(part, ", ");
          break;
        }
        // The kind columns were read in the first pass, and ignored ones need nothing.
        default: break;
      }
    }
    // A formatted address stands in for one given in parts only when there are no parts.
    for (size_t g = 0; g < groups_; ++g) {
      if (formatted_[g] == nullptr || addressOf_[g] != kNone) continue;
      ContactAddress a;
      // The pointer leads into row.fields, so its distance from the start is the column number,
      // which finds the source.
      const size_t column = static_cast<size_t>(formatted_[g] - row.fields.data());
      a.street = ContactValue{*formatted_[g], row.line, sources_[column]};
      a.kinds = kindsOf_[g];
      a.pref = prefOf_[g] > 0 ? 1 : 0;
      c.addresses.push_back(std::move(a));
    }
    // The stable sort puts preferred addresses first and otherwise keeps column order: a, b
    // (preferred), c becomes b, a, c.
    std::stable_sort(emails.begin(), emails.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& e : emails) c.emails.push_back(std::move(e.second));
    ImportRow out;
    if (!ContactToRecord(c, fitter_, &out)) {
      if (sink_.refused) sink_.refused(row.line);
    } else if (taking_) {
      // Once the sink answers false it is offered no more rows, but later ones are still
      // converted, so their refusals reach the report.
      taking_ = sink_.take(out);
    }
  }

 private:
  FieldFitter& fitter_;
  ImportPlan* plan_;
  const RowSink& sink_;
  bool taking_ = true;
  std::vector<std::string> titles_;
  std::vector<std::optional<ColumnRole>> roles_;
  std::vector<std::string> sources_;  // "column \"Given Name\"", for messages
  std::vector<size_t> groupOf_;       // the group number of each column
  size_t groups_ = 1;
  long headerLine_ = 1;
  // Per group, for the row being read; kept from row to row for their room.
  std::vector<size_t> addressOf_;
  std::vector<std::vector<std::string>> kindsOf_;
  std::vector<int> prefOf_;
  std::vector<const std::string*> formatted_;
};

}  // namespace

// Asks for two known columns, one of them a name: "Name", "Phone" passes, "Street", "City" has no
// name, and "Name" alone is too few. Ignored columns do not count.
bool IsContactHeader(const std::vector<std::string>& titles) {
  int known = 0;
  bool named = false;
  for (const std::string& t : titles) {
    std::optional<ColumnRole> r = RecogniseColumn(t);
    if (!r || r->role == Role::kIgnored) continue;
    ++known;
    named = named || IsNameRole(r->role);
  }
  return known >= 2 && named;
}

std::string ColumnCountMismatch(const CsvRow& row, long headerLine, size_t headerColumns) {
  return "line " + std::to_string(row.line) + ": " + std::to_string(row.fields.size()) +
         (row.fields.size() == 1 ? " column" : " columns") + "; the header row (line " + std::to_string(headerLine) +
         ") has " + std::to_string(headerColumns);
}

// Sends the first row to onHeader and the others to onRow. The result is true only when the text
// parsed and no refusal was added to the report meanwhile, including those the callbacks add.
bool ReadCsvWithHeader(std::string_view csv, FieldFitter& fitter, const std::function<void(const CsvRow&)>& onHeader,
                       const std::function<void(const CsvRow&)>& onRow, const std::function<void(long)>& refused,
                       const std::function<void(long)>& malformed, char separator, bool noHeader) {
  // The fitter's report may already hold refusals from earlier work; only the difference counts.
  const size_t refusedBefore = fitter.report().refused;
  bool header = true;
  CsvError error;
  const bool parsed = ParseCsv(
      csv,
      [&](CsvRow& row) {
        if (header) {
          header = false;
          if (!noHeader) {
            onHeader(row);
            return;
          }
          // Without a header row the columns are known by their numbers, and the first row
          // is a contact.
          CsvRow numbers;
          // The made-up header has the titles "1", "2", "3" and so on, as many as the first row
          // has cells, and takes that row's line. The same row then goes to onRow as data.
          numbers.line = row.line;
          for (size_t i = 0; i < row.fields.size(); ++i) numbers.fields.push_back(std::to_string(i + 1));
          onHeader(numbers);
          onRow(row);
        } else {
          onRow(row);
        }
      },
      &error, separator);
  if (!parsed) {
    fitter.report().Add(ImportReport::Kind::kRefusal, DescribeCsvError(error));
    // Only one of the two is told of a parse error: refused stands in when the caller gave no
    // malformed.
    if (malformed) malformed(error.line);
    else if (refused) refused(error.line);
    return false;
  }
  return fitter.report().refused == refusedBefore;
}

// Malformed is always given here, so a parse error reaches the sink through Malformed, while
// refused rows are told to it by Row itself.
bool PlanContactCsvImport(std::string_view csv, FieldFitter& fitter, ImportPlan* plan, const RowSink& sink) {
  ContactCsv reader(fitter, plan, sink);
  return ReadCsvWithHeader(
      csv, fitter, [&](const CsvRow& row) { reader.Header(row); }, [&](const CsvRow& row) { reader.Row(row); },
      sink.refused, [&sink](long line) { sink.Malformed(line); }, sink.separator);
}

}  // namespace zantp::tool
