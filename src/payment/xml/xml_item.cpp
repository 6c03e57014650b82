/*
 * Keeps an element tree in which each item owns its children through unique_ptr and each child
 * holds a raw pointer back to its parent, which AddChild sets. Every name lookup, of attributes
 * and of children alike, goes through SameName, so case is ignored and the first match wins.
 */
#include "payment/xml/xml_item.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace payment::xml {

bool SameName(const std::string& a, const std::string& b) {
  // The four-iterator equal returns false when the lengths differ, before comparing any
  // characters.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::optional<std::string> TXMLItem::Attribute(const std::string& name) const {
  for (const auto& [key, value] : attributes_) {
    if (SameName(key, name)) return value;
  }
  return std::nullopt;
}

void TXMLItem::SetAttribute(const std::string& name, std::string value) {
  for (auto& [key, old] : attributes_) {
    if (SameName(key, name)) {
      old = std::move(value);
      return;
    }
  }
  // An attribute that is already present keeps its place; only a new name is added at the end.
  attributes_.emplace_back(name, std::move(value));
}

// format_ and parent_ are left as they were, so a cleared child stays in its tree.
void TXMLItem::Clear() {
  children_.clear();
  attributes_.clear();
  name_.clear();
  text_.clear();
}

TXMLItem& TXMLItem::AddChild() {
  children_.push_back(std::make_unique<TXMLItem>());
  children_.back()->parent_ = this;
  return *children_.back();
}

TXMLItem& TXMLItem::FindOrAddChild(const std::string& name) {
  for (auto& child : children_) {
    if (SameName(child->name_, name)) return *child;
  }
  TXMLItem& child = AddChild();
  child.name_ = name;
  return child;
}

TXMLItem* TXMLItem::FindElement(const std::string& name) {
  if (SameName(name_, name)) return this;
  for (auto& child : children_) {
    if (TXMLItem* found = child->FindElement(name)) return found;
  }
  return nullptr;
}

void TXMLItem::DeleteChild(size_t index) {
  if (index >= children_.size())
    throw std::out_of_range("No child element " + std::to_string(index));
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
}

// to is a position counted after the removal: children A, B, C with MoveChild(0, 2) become B, C,
// A.
void TXMLItem::MoveChild(size_t from, size_t to) {
  if (from >= children_.size() || to >= children_.size()) {
    throw std::out_of_range("No child element " + std::to_string(std::max(from, to)));
  }
  auto child = std::move(children_[from]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(from));
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(to), std::move(child));
}

}  // namespace payment::xml
