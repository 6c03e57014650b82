#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace payment::xml {

using TXMLAttribute = std::pair<std::string, std::string>;

// One element of a document: a name, ordered attributes (values decoded) and a text. Owns its
// children.
class TXMLItem {
 public:
  TXMLItem() = default;
  TXMLItem(const TXMLItem&) = delete;
  TXMLItem& operator=(const TXMLItem&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  // When true (the default) the writer indents the element and breaks its lines.
  bool Format() const { return format_; }
  void SetFormat(bool format) { format_ = format; }

  const std::vector<TXMLAttribute>& Attributes() const { return attributes_; }
  std::vector<TXMLAttribute>& Attributes() { return attributes_; }
  // The value of the first attribute of that name, compared without regard to case.
  std::optional<std::string> Attribute(const std::string& name) const;
  // Replaces the value of an attribute of that name, or appends the attribute.
  void SetAttribute(const std::string& name, std::string value);

  // Removes children and attributes and empties name and text.
  void Clear();
  TXMLItem& AddChild();
  // The first direct child of that name without regard to case, created when missing.
  TXMLItem& FindOrAddChild(const std::string& name);
  // This element when its name matches without regard to case, else the first match among the
  // children, each searched with its whole subtree before the next.
  TXMLItem* FindElement(const std::string& name);
  size_t ChildCount() const { return children_.size(); }
  TXMLItem& Child(size_t index) { return *children_.at(index); }
  const TXMLItem& Child(size_t index) const { return *children_.at(index); }
  void DeleteChild(size_t index);
  void MoveChild(size_t from, size_t to);
  TXMLItem* Parent() const { return parent_; }

 private:
  std::string text_;
  std::string name_;
  std::vector<TXMLAttribute> attributes_;
  std::vector<std::unique_ptr<TXMLItem>> children_;
  TXMLItem* parent_ = nullptr;
  bool format_ = true;
};

// Names of the dialect compare without regard to case (ASCII letters).
bool SameName(const std::string& a, const std::string& b);

}  // namespace payment::xml
