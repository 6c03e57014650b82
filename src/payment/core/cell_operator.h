#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace payment::xml {
class TXMLItem;
}

namespace payment::core {

class TCellOperators;

// A mobile operator payments are taken for: its name on the payment server, the caption the
// cashier sees and the slip prints, and the commission in percent. The setters check the value
// against the other operators of its list (names and captions with regard to case) and raise
// std::invalid_argument with the text shown to the user.
class TCellOperator {
 public:
  TCellOperator(const TCellOperator&) = delete;
  TCellOperator& operator=(const TCellOperator&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  double Percent() const { return percent_; }
  void SetName(const std::string& name);
  void SetCaption(const std::string& caption);
  void SetPercent(double percent);
  TCellOperators* List() const { return list_; }

 private:
  friend class TCellOperators;
  explicit TCellOperator(TCellOperators* list) : list_(list) {}

  std::string name_;
  std::string caption_;
  double percent_ = 0;
  TCellOperators* list_;
};

// The operators in insertion order; the list owns them.
class TCellOperators {
 public:
  TCellOperators() = default;
  TCellOperators(const TCellOperators&) = delete;
  TCellOperators& operator=(const TCellOperators&) = delete;

  // A new operator with empty fields at the end of the list.
  TCellOperator& Add();
  void Clear();
  // Frees the operator at the index.
  void Delete(size_t index);
  size_t Count() const { return items_.size(); }
  TCellOperator& Item(size_t index) { return *items_.at(index); }
  const TCellOperator& Item(size_t index) const { return *items_.at(index); }

  // Clears the list and copies every operator of the other list through the setters.
  void Assign(const TCellOperators& other);
  // The first operator whose name (caption) equals the text without regard to the case of Latin
  // and Cyrillic letters, or none.
  TCellOperator* FindByName(std::string_view name) const;
  TCellOperator* FindByCaption(std::string_view caption) const;
  // Appends a copy of each operator of the other list whose name and caption are both new here;
  // operators already present keep their percent.
  void Merge(const TCellOperators& other);

  // Reads the "ServiceProviders" element (the element itself or the first one inside it). Leaves
  // the list as it is when there is none; else replaces it with the valid entries, dropping the
  // others one by one.
  void LoadFromElement(xml::TXMLItem& element);
  void SaveToElement(xml::TXMLItem& element) const;
  // Raise for a file that cannot be read or parsed.
  void LoadFromFile(const std::filesystem::path& path);
  void SaveToFile(const std::filesystem::path& path) const;
  // A downloaded list in Windows-1251 bytes; an empty text changes nothing.
  void LoadFromText(std::string_view bytes);

 private:
  friend class TCellOperator;
  // Whether an operator other than self has exactly this name (caption).
  bool HasOtherName(const TCellOperator& self, std::string_view name) const;
  bool HasOtherCaption(const TCellOperator& self, std::string_view caption) const;

  std::vector<std::unique_ptr<TCellOperator>> items_;
};

// Sets the three fields through the checks; raises what they raise.
void SetOperator(TCellOperator& item, const std::string& name, const std::string& caption,
                 double percent);

}  // namespace payment::core
