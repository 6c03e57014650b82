/*
 * Implements the operator list and the checks on its members. Each operator keeps a pointer to the
 * list that created it, and its setters ask that list whether another operator already has the
 * value, so duplicates are refused when they are set. The list holds operators through unique_ptr,
 * so an operator's address does not change when the vector grows; the back pointers and Pay's
 * address comparison depend on this. Assign, Merge and loading copy values through SetOperator, so
 * copied entries pass the checks again. Lookups ignore Latin and Cyrillic case, while the
 * duplicate checks compare bytes exactly.
 */
#include "payment/core/cell_operator.h"

#include <algorithm>
#include <stdexcept>

#include "payment/core/number_text.h"
#include "payment/core/texts.h"
#include "payment/xml/xml_parser.h"

namespace payment::core {

namespace {

// These names are used for both writing and reading. Reading takes every child of the list element
// without checking the child's name.
constexpr const char* kListElement = "ServiceProviders";
constexpr const char* kItemElement = "ServiceProvider";

// Lower case of Latin and Cyrillic letters, byte by byte in UTF-8: A-Z, U+0410..U+042F and
// U+0400..U+040F (Ё among them) become their small letters; everything else stays.
std::string Folded(std::string_view text) {
  // Examples in UTF-8: "A" gives "a", D0 90 (U+0410) gives D0 B0 (U+0430), D0 A0 (U+0420) gives D1
  // 80 (U+0440), and D0 81 (U+0401) gives D1 91 (U+0451).
  std::string folded(text);
  for (size_t i = 0; i < folded.size(); ++i) {
    auto& c = reinterpret_cast<unsigned char&>(folded[i]);
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<unsigned char>(c + 32);
    } else if (c == 0xD0 && i + 1 < folded.size()) {
      auto& next = reinterpret_cast<unsigned char&>(folded[i + 1]);
      if (next >= 0x90 && next <= 0x9F) {
        next = static_cast<unsigned char>(next + 0x20);
      } else if (next >= 0xA0 && next <= 0xAF) {
        c = 0xD1;
        next = static_cast<unsigned char>(next - 0x20);
      } else if (next >= 0x80 && next <= 0x8F) {
        c = 0xD1;
        next = static_cast<unsigned char>(next + 0x10);
      }
      // The byte after D0 is skipped even when it was not changed, so it is never read as a lead
      // byte. A D0 at the very end is left alone.
      ++i;
    }
  }
  return folded;
}

// Used only by the Find lookups. Because the duplicate checks compare bytes exactly, names "abc"
// and "ABC" can both be stored, and FindByName("abc") then returns whichever comes first.
bool SameText(std::string_view a, std::string_view b) { return Folded(a) == Folded(b); }

}  // namespace

void TCellOperator::SetName(const std::string& name) {
  // An empty value is refused before the duplicate check, and an operator with no list skips the
  // duplicate check. name_ changes only after both checks pass.
  if (name.empty()) throw std::invalid_argument(kEmptyOperatorName);
  if (list_ && list_->HasOtherName(*this, name)) {
    throw std::invalid_argument(FillText(kDuplicateOperatorName, {name}));
  }
  name_ = name;
}

void TCellOperator::SetCaption(const std::string& caption) {
  if (caption.empty()) throw std::invalid_argument(kEmptyOperatorCaption);
  if (list_ && list_->HasOtherCaption(*this, caption)) {
    throw std::invalid_argument(FillText(kDuplicateOperatorCaption, {caption}));
  }
  caption_ = caption;
}

void TCellOperator::SetPercent(double percent) {
  // Written as a negation so that NaN, for which both comparisons are false, is also refused; 0
  // and 100 themselves are accepted.
  if (!(percent >= 0 && percent <= 100)) throw std::invalid_argument(kBadPercent);
  percent_ = percent;
}

void SetOperator(TCellOperator& item, const std::string& name, const std::string& caption,
                 double percent) {
  // A refusal of the caption or percent leaves the name already set. Callers that need all or
  // nothing check on a copy first or drop the item.
  item.SetName(name);
  item.SetCaption(caption);
  item.SetPercent(percent);
}

TCellOperator& TCellOperators::Add() {
  // Plain new is used because the constructor is private and make_unique could not reach it; the
  // new operator's back pointer is this list.
  items_.push_back(std::unique_ptr<TCellOperator>(new TCellOperator(this)));
  return *items_.back();
}

void TCellOperators::Clear() { items_.clear(); }

void TCellOperators::Delete(size_t index) {
  if (index >= items_.size()) throw std::out_of_range(kBadOperatorIndex);
  // erase destroys the operator, so any pointer or reference to it becomes invalid.
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TCellOperators::Assign(const TCellOperators& other) {
  // Without this guard, Clear would destroy the very operators about to be copied.
  if (&other == this) return;
  Clear();
  for (const auto& item : other.items_) {
    SetOperator(Add(), item->Name(), item->Caption(), item->Percent());
  }
}

TCellOperator* TCellOperators::FindByName(std::string_view name) const {
  for (const auto& item : items_) {
    if (SameText(item->Name(), name)) return item.get();
  }
  return nullptr;
}

TCellOperator* TCellOperators::FindByCaption(std::string_view caption) const {
  for (const auto& item : items_) {
    if (SameText(item->Caption(), caption)) return item.get();
  }
  return nullptr;
}

void TCellOperators::Merge(const TCellOperators& other) {
  for (const auto& item : other.items_) {
    // An entry is skipped if either its name or its caption matches one here, ignoring case. For
    // example, an existing "A"/"x" makes an incoming "a"/"y" skipped.
    if (FindByName(item->Name()) || FindByCaption(item->Caption())) continue;
    SetOperator(Add(), item->Name(), item->Caption(), item->Percent());
  }
}

bool TCellOperators::HasOtherName(const TCellOperator& self, std::string_view name) const {
  // The operator itself is excluded, so setting an operator to its own current value succeeds.
  return std::any_of(items_.begin(), items_.end(),
                     [&](const auto& item) { return item.get() != &self && item->Name() == name; });
}

bool TCellOperators::HasOtherCaption(const TCellOperator& self, std::string_view caption) const {
  return std::any_of(items_.begin(), items_.end(), [&](const auto& item) {
    return item.get() != &self && item->Caption() == caption;
  });
}

void TCellOperators::LoadFromElement(xml::TXMLItem& element) {
  xml::TXMLItem* list =
      element.Name() == kListElement ? &element : element.FindElement(kListElement);
  // With no list element the list is kept; a list element with no children clears it.
  if (list == nullptr) return;
  Clear();
  for (size_t i = 0; i < list->ChildCount(); ++i) {
    const xml::TXMLItem& entry = list->Child(i);
    TCellOperator& item = Add();
    // A missing percent reads as "0", while text that does not parse gives an empty result and is
    // refused below.
    const std::optional<double> percent = ParseDecimal(entry.Attribute("percent").value_or("0"));
    try {
      // The bad percent is thrown inside the try, so that entry is dropped like any other invalid
      // one; only std::invalid_argument is caught.
      if (!percent) throw std::invalid_argument(kBadPercent);
      SetOperator(item, entry.Attribute("name").value_or(""),
                  entry.Attribute("caption").value_or(""), *percent);
    } catch (const std::invalid_argument&) {
      // The entry just added is always the last one, so pop_back removes exactly it.
      items_.pop_back();  // an invalid entry is dropped, the next one still read
    }
  }
}

void TCellOperators::SaveToElement(xml::TXMLItem& element) const {
  element.SetName(kListElement);
  for (const auto& item : items_) {
    xml::TXMLItem& entry = element.AddChild();
    entry.SetName(kItemElement);
    entry.SetAttribute("name", item->Name());
    entry.SetAttribute("caption", item->Caption());
    // Written with FormatDecimal so that ParseDecimal can read it back on load.
    entry.SetAttribute("percent", FormatDecimal(item->Percent()));
  }
}

void TCellOperators::LoadFromFile(const std::filesystem::path& path) {
  xml::TECXMLParser document;
  document.LoadFromFile(path);
  LoadFromElement(document.Root());
}

void TCellOperators::SaveToFile(const std::filesystem::path& path) const {
  xml::TECXMLParser document;
  SaveToElement(document.Root());
  document.SaveToFile(path);
}

void TCellOperators::LoadFromText(std::string_view bytes) {
  // An empty text returns before any parsing, so the current list is kept.
  if (bytes.empty()) return;
  xml::TECXMLParser document;
  document.LoadFromBytes(bytes);
  LoadFromElement(document.Root());
}

}  // namespace payment::core
