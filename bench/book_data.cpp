// Names are drawn from common given names and from surnames built out of frequent parts
// (with double names now and then), so keys repeat the way they do in a real book: many
// equal first names, fewer equal last names, long shared prefixes.
#include "bench/book_data.h"

#include <random>

namespace zantp::bench {

namespace {

// A name is chosen by its place in the list, so adding, removing or moving entries changes the
// book that a seed gives.
const char* const kFirstNames[] = {
    "James", "Mary", "John", "Patricia", "Robert", "Jennifer", "Michael", "Linda", "William",
    "Elizabeth", "David", "Barbara", "Richard", "Susan", "Joseph", "Jessica", "Thomas", "Sarah",
    "Charles", "Karen", "Christopher", "Nancy", "Daniel", "Lisa", "Matthew", "Margaret", "Anthony",
    "Betty", "Mark", "Sandra", "Donald", "Ashley", "Steven", "Dorothy", "Paul", "Kimberly", "Andrew",
    "Emily", "Joshua", "Donna", "Kenneth", "Michelle", "Kevin", "Carol", "Brian", "Amanda", "George",
    "Melissa", "Edward", "Deborah", "Ronald", "Stephanie", "Timothy", "Rebecca", "Jason", "Laura",
    "Jeffrey", "Sharon", "Ryan", "Cynthia", "Jacob", "Kathleen", "Gary", "Amy", "Nicholas", "Shirley",
    "Eric", "Angela", "Jonathan", "Helen", "Stephen", "Anna", "Larry", "Brenda", "Justin", "Pamela",
    "Scott", "Nicole", "Brandon", "Samantha", "Benjamin", "Katherine", "Samuel", "Emma", "Gregory",
    "Ruth", "Frank", "Christine", "Alexander", "Catherine", "Raymond", "Debra", "Patrick", "Rachel",
    "Jack", "Carolyn", "Dennis", "Janet", "Jerry", "Virginia", "Hans", "Ingrid", "Pierre", "Marie",
    "Giovanni", "Francesca", "Jose", "Lucia", "Wei", "Mei", "Hiroshi", "Yuki", "Olga", "Dmitri",
    "Maximilian", "Anneliese", "Bartholomew", "Guinevere", "Christabel", "Jean-Baptiste"};

// The starts that end in a blank make surnames of several words, such as "Van der berg".
const char* const kSurnameStarts[] = {
    "Smith", "John", "Will", "Brown", "Jon", "Gar", "Mill", "Dav", "Rod", "Mart", "Hern", "Lop",
    "Gonz", "Wil", "And", "Thom", "Tay", "Moor", "Jack", "Lee", "Per", "Thomp", "Whit", "Harr",
    "Sanch", "Clar", "Ram", "Lew", "Rob", "Walk", "Young", "All", "King", "Wright", "Scott", "Torr",
    "Ngu", "Hill", "Flor", "Green", "Ad", "Nel", "Bak", "Hall", "Riv", "Camp", "Mitch", "Cart",
    "Schmi", "Schnei", "Fisch", "Web", "Mey", "Wag", "Beck", "Schulz", "Hoff", "Kl", "Wolf", "Neu",
    "Van der ", "De la ", "O'", "Mac", "Mc", "Fitz", "St. "};
// The empty first entry lets a start stand alone, as in "Smith".
const char* const kSurnameEnds[] = {
    "", "son", "s", "ez", "er", "ers", "ton", "ford", "ley", "man", "mann", "berg", "stein", "ini",
    "elli", "ov", "ova", "ski", "sen", "sson", "ard", "ins", "ing", "wood", "field", "well", "by",
    "dt", "tz", "hausen", "ström", "ez-Garcia", "ington", "borough", "ridge", "ham", "more"};

// Takes exactly one number from rng; n must not be 0.
std::string Pick(std::mt19937& rng, const char* const* list, size_t n) { return list[rng() % n]; }

// Takes the array by reference so that its length is deduced, and the lists can grow without a
// count to keep in step.
template <size_t N>
std::string Pick(std::mt19937& rng, const char* const (&list)[N]) {
  return Pick(rng, list, N);
}

std::string Surname(std::mt19937& rng) {
  std::string name = Pick(rng, kSurnameStarts);
  name.append(Pick(rng, kSurnameEnds));
  if (rng() % 12 == 0) {  // a double name
    name.push_back('-');
    name.append(Pick(rng, kSurnameStarts));
    name.append(Pick(rng, kSurnameEnds));
  }
  // Only double names can reach the cut: the longest single one has 8 + 9 = 17 bytes, a double one
  // up to 17 + 1 + 17 = 35.
  return name.substr(0, 26);
}

}  // namespace

// The same arguments give the same book: the sequence of mt19937 is fixed by the standard, and
// plain remainders are used instead of the library's distributions, whose results differ between
// implementations. All draws share one rng, so one more or one fewer in the record loop changes
// everything after it. The lookups are drawn last, so their number leaves the records as they are.
Book MakeBook(int32_t records, int lookups, uint32_t seed) {
  std::mt19937 rng(seed);
  Book book;
  book.records.resize(static_cast<size_t>(records));
  for (store::DataRecord& r : book.records) {
    std::string first = Pick(rng, kFirstNames);
    if (rng() % 10 == 0) {  // a middle initial
      first.push_back(' ');
      first.push_back(static_cast<char>('A' + rng() % 26));
      first.push_back('.');
    }
    // An initial can push a name over the limit: "Christopher A." has 14 characters and loses its
    // full stop.
    r.SetField(1, first.substr(0, 13).c_str());
    r.SetField(2, Surname(rng).c_str());
    std::string street = std::to_string(1 + rng() % 999);
    street.append(" Main Street");
    r.SetField(3, street.c_str());
    r.SetField(4, "Springfield");
    std::string phone = "555-";
    // 1000 to 9999, so there are always four digits.
    phone.append(std::to_string(1000 + rng() % 9000));
    r.SetField(7, phone.c_str());
  }
  // The test of records keeps an empty book from taking a remainder by zero below; it then gets no
  // prefixes.
  for (int i = 0; i < lookups && records > 0; ++i) {
    // Lookups alternate: index 0 searches last names (field 2), index 1 first names (field 1).
    int index = i % 2;
    const store::DataRecord& r = book.records[rng() % book.records.size()];
    std::string key = r.Field(index == 0 ? 2 : 1);
    // From one character up to the whole key, which must not be empty here. The key comes from a
    // record of the book, so the prefix has something to find.
    size_t len = 1 + rng() % key.size();
    // A prefix that ends in a blank would be trimmed by the lookup; keep it honest.
    while (len > 1 && key[len - 1] == ' ') --len;
    book.prefixes.emplace_back(index, key.substr(0, len));
  }
  return book;
}

}  // namespace zantp::bench
