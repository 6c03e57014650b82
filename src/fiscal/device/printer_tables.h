#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fiscal::device {

// How the printer describes one of its tables (2Dh).
struct TPrinterTableRec {
  int32_t Number = 0;
  std::string Name;  // the 40 name bytes as the printer sent them, zero bytes included
  int32_t RowCount = 0;
  int32_t FieldCount = 0;
};

inline constexpr int32_t kFieldTypeInteger = 0;
inline constexpr int32_t kFieldTypeText = 1;

// How the printer describes one field of a table (2Eh).
struct TPrinterFieldRec {
  int32_t Table = 0;
  int32_t Field = 0;
  std::string Name;  // the 40 name bytes as they came
  int32_t Size = 0;
  int32_t FieldType = 0;
  int32_t MinValue = 0;  // integer fields only; the low 4 bytes of wider limits
  int32_t MaxValue = 0;
};

class TPrinterTables;
class TPrinterFields;

class TPrinterTable {
 public:
  TPrinterTable(TPrinterTables& owner, const TPrinterTableRec& rec, int32_t id);
  int32_t ID() const { return id_; }
  TPrinterTables& Owner() const { return owner_; }
  const TPrinterTableRec& Rec() const { return rec_; }
  TPrinterFields& Fields() { return *fields_; }

 private:
  const int32_t id_;
  TPrinterTables& owner_;
  TPrinterTableRec rec_;
  std::unique_ptr<TPrinterFields> fields_;
};

// The cache of table descriptions; it owns its tables and numbers them, from 1, in the order it
// made them.
class TPrinterTables {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TPrinterTable& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }
  void Clear() { items_.clear(); }
  TPrinterTable& Add(const TPrinterTableRec& rec);
  // The first table with that number, or nullptr.
  TPrinterTable* Find(int32_t number) const;

 private:
  std::vector<std::unique_ptr<TPrinterTable>> items_;
  int32_t lastID_ = 0;
};

class TPrinterField {
 public:
  TPrinterField(TPrinterFields& owner, const TPrinterFieldRec& rec, int32_t id);
  int32_t ID() const { return id_; }
  TPrinterFields& Owner() const { return owner_; }
  const TPrinterFieldRec& Rec() const { return rec_; }

 private:
  const int32_t id_;
  TPrinterFields& owner_;
  TPrinterFieldRec rec_;
};

// The cache of field descriptions; it owns its fields and numbers them like the tables.
class TPrinterFields {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TPrinterField& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }
  void Clear() { items_.clear(); }
  TPrinterField& Add(const TPrinterFieldRec& rec);
  TPrinterField* Find(int32_t table, int32_t field) const;

 private:
  std::vector<std::unique_ptr<TPrinterField>> items_;
  int32_t lastID_ = 0;
};

// Field values between the bytes of a field and integers or texts. Texts are UTF-8 here and
// Windows-1251 in the field. Failures raise std::runtime_error ("Field type is not integer",
// "Invalid field type") or std::invalid_argument for a text that is not a decimal integer.
int64_t FieldValueToInt(const TPrinterFieldRec& field, const std::string& bytes);
std::string FieldValueToStr(const TPrinterFieldRec& field, const std::string& bytes);
std::string EncodeFieldValue(const TPrinterFieldRec& field, const std::string& text);

// A whole decimal 32-bit (64-bit) integer, or std::invalid_argument naming the text.
int32_t StrToInt(const std::string& text);
int64_t StrToInt64(const std::string& text);

}  // namespace fiscal::device
