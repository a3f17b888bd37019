#pragma once
// Reading the box's JSON documents with the few operations the readers use.
// Parsing never fails loudly: text that is not JSON gives "nothing". Using
// nothing, or a value of the wrong kind, raises JsonError, which ends the
// reader and reaches the general error report.
#include <QString>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "ErrorReport.h"

namespace util::json {

class JsonError : public util::AppError {
 public:
  using util::AppError::AppError;
};

// A tagged scalar taken from a node.
class JValue {
 public:
  enum class Kind { String, Number, Boolean, Null };

  static JValue FromText(const QString &text);

  Kind kind() const { return kind_; }
  QString ToText() const;  // null is an error; 3600.0 gives "3600"
  int32_t ToInt() const;   // numbers rounded; decimal strings; else error
  int64_t ToInt64() const;
  bool IsString() const { return kind_ == Kind::String; }

 private:
  friend class JNode;
  friend JValue Join(const JValue &, const JValue &);
  Kind kind_ = Kind::Null;
  QString text_;       // for strings
  double number_ = 0;  // for numbers that are not integers
  int64_t integer_ = 0;
  bool isInteger_ = false;
  bool boolean_ = false;
  QString where_;  // the field path, for messages
};

// Both sides must be strings.
JValue Join(const JValue &a, const JValue &b);

// A node of a parsed document, or nothing. Copies share the document.
class JNode {
 public:
  JNode();
  ~JNode();
  JNode(const JNode &);
  JNode &operator=(const JNode &);

  // The empty text and text that does not start with a JSON value give
  // nothing; text after the first complete value is ignored.
  static JNode Parse(std::string_view text);
  static JNode Parse(const QString &text);

  bool IsNothing() const { return node_ == nullptr; }
  explicit operator bool() const { return node_ != nullptr; }
  bool IsObject() const;
  // Nothing, or an explicit null: both mean "not there" to an optional field.
  bool IsAbsent() const;
  bool IsList() const;

  JNode AsObject() const;                    // nothing stays nothing
  JNode AsList() const;                      // nothing stays nothing
  JNode Field(std::string_view name) const;  // on nothing: error; missing: nothing
  // The same, but nothing (with the field's path, for a later error) on
  // nothing and on a node that is not an object.
  JNode FieldIfAny(std::string_view name) const;
  int Count() const;
  JNode Child(int index) const;
  JValue Value() const;  // on nothing, object or list: error
  // A string, or a number in all its digits; empty for anything else. For
  // readers that take what they can and never stop.
  QString TextIfAny() const;

  // Shorthands for the common reads; each raises JsonError with the path.
  QString Text(std::string_view name) const { return Field(name).Value().ToText(); }
  int32_t Int(std::string_view name) const { return Field(name).Value().ToInt(); }

  const QString &Path() const { return path_; }

 private:
  JNode(std::shared_ptr<const nlohmann::json> root, const nlohmann::json *node, QString path);
  std::shared_ptr<const nlohmann::json> root_;
  const nlohmann::json *node_ = nullptr;
  QString path_;
};

}  // namespace util::json
