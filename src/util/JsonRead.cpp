/*
 * Turns JSON text into JNode handles over a document parsed with nlohmann::json, and node scalars
 * into JValue tagged values that convert to text and integers. Each JNode holds a shared pointer
 * to the whole parsed document, a raw pointer into it and a dotted path such as "a.b[2]". Copies
 * share the document, so the raw pointer stays valid while any node from that parse lives. Field
 * and Child extend the path as they go, and Value copies it into the JValue, so a JsonError
 * message names the field it came from. A null node pointer means "nothing", and reads that need a
 * node throw JsonError through Fail.
 */
#include "JsonRead.h"

#include <QCoreApplication>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace util::json {
namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(Json)
};

// The empty path is the root, so a message says "the document" instead of naming an empty field.
QString Describe(const QString& path) {
  return path.isEmpty() ? Tr::tr("the document") : Tr::tr("field \"%1\"").arg(path);
}

[[noreturn]] void Fail(const QString& message) { throw JsonError(message); }

// std::to_chars with no format gives the shortest text that reads back to the same double, with no
// locale. For example, 0.1 gives "0.1" and 1e20 gives "1e+20"; 64 bytes hold any such form.
QString ShortestDecimal(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return QString::fromLatin1(buf, int(res.ptr - buf));
}

// Takes base-10 digits after trimming blanks. from_chars refuses a leading '+', so it is skipped
// here, and " +42 " gives 42. "12abc" fails because ptr must reach the end, and a value beyond
// int64_t fails with an error code.
bool ParseDecimalInteger(const QString& s, int64_t& out) {
  const QByteArray bytes = s.trimmed().toLatin1();
  const char* first = bytes.constData();
  const char* last = first + bytes.size();
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  auto res = std::from_chars(first, last, out, 10);
  return res.ec == std::errc() && res.ptr == last;
}

}  // namespace

JValue JValue::FromText(const QString& text) {
  JValue v;
  v.kind_ = Kind::String;
  v.text_ = text;
  return v;
}

QString JValue::ToText() const {
  switch (kind_) {
    case Kind::String:
      return text_;
    case Kind::Number:
      if (isInteger_) return QString::number(integer_);
      // A whole double below 1e15 in size prints with no fraction, so 3600.0 gives "3600"; others
      // use the shortest decimal.
      if (std::nearbyint(number_) == number_ && std::fabs(number_) < 1e15)
        return QString::number(static_cast<long long>(number_));
      return ShortestDecimal(number_);
    case Kind::Boolean:
      return boolean_ ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Null:
      break;
  }
  // Null leaves the switch and ends here.
  Fail(Tr::tr("The reply's %1 is null where a text is needed").arg(Describe(where_)));
}

int64_t JValue::ToInt64() const {
  switch (kind_) {
    case Kind::Number: {
      if (isInteger_) return integer_;
      // Rounds half away from zero (2.5 gives 3, -2.5 gives -3). The ±9.2e18 bounds stay inside
      // int64_t (about ±9.22e18), so a larger or infinite value fails instead of overflowing in
      // the cast.
      const double r = std::round(number_);
      if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18)
        Fail(Tr::tr("The reply's %1 is out of range").arg(Describe(where_)));
      return static_cast<int64_t>(r);
    }
    case Kind::String: {
      int64_t v = 0;
      if (!ParseDecimalInteger(text_, v))
        Fail(Tr::tr("'%1' is not a valid integer value (%2)").arg(text_, Describe(where_)));
      return v;
    }
    case Kind::Boolean:
      return boolean_ ? 1 : 0;
    case Kind::Null:
      break;
  }
  Fail(Tr::tr("The reply's %1 is null where a number is needed").arg(Describe(where_)));
}

int32_t JValue::ToInt() const {
  // Converts at 64 bits first, so "3000000000" fails the range check instead of wrapping.
  const int64_t v = ToInt64();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    Fail(Tr::tr("The reply's %1 is out of range").arg(Describe(where_)));
  return static_cast<int32_t>(v);
}

JValue Join(const JValue& a, const JValue& b) {
  for (const JValue* v : {&a, &b}) {
    if (!v->IsString()) Fail(Tr::tr("The reply's %1 is not a text").arg(Describe(v->where_)));
  }
  // The result has an empty path, so a later error on it names "the document".
  return JValue::FromText(a.ToText() + b.ToText());
}

JNode::JNode() = default;
JNode::~JNode() = default;
JNode::JNode(const JNode&) = default;
JNode& JNode::operator=(const JNode&) = default;

JNode::JNode(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node, QString path)
    : root_(std::move(root)), node_(node), path_(std::move(path)) {}

JNode JNode::Parse(std::string_view text) {
  if (text.empty()) return JNode();
  auto doc = std::make_shared<nlohmann::json>();
  try {
    // Stream extraction reads one value and leaves whatever follows it.
    std::istringstream in{std::string(text)};
    in >> *doc;
  } catch (const std::exception&) {
    return JNode();
  }
  // The pointer is taken before doc is moved into the node, because doc is empty after the move.
  const nlohmann::json* node = doc.get();
  return JNode(std::move(doc), node, QString());
}

JNode JNode::Parse(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

bool JNode::IsObject() const { return node_ && node_->is_object(); }
bool JNode::IsAbsent() const { return !node_ || node_->is_null(); }
bool JNode::IsList() const { return node_ && node_->is_array(); }

JNode JNode::AsObject() const {
  // Nothing passes through, so optional parts can still be read; only a present node of another
  // kind fails.
  if (!node_ || node_->is_object()) return *this;
  Fail(Tr::tr("The reply's %1 is not an object").arg(Describe(path_)));
}

JNode JNode::AsList() const {
  if (!node_ || node_->is_array()) return *this;
  Fail(Tr::tr("The reply's %1 is not a list").arg(Describe(path_)));
}

JNode JNode::Field(std::string_view name) const {
  const QString childPath = path_.isEmpty()
                                ? QString::fromUtf8(name.data(), int(name.size()))
                                : path_ + QLatin1Char('.') + QString::fromUtf8(name.data(), int(name.size()));
  if (!node_) Fail(Tr::tr("The reply has no %1").arg(Describe(childPath)));
  if (!node_->is_object()) Fail(Tr::tr("The reply's %1 is not an object").arg(Describe(path_)));
  auto it = node_->find(name);
  // A missing field gives nothing that keeps the child path (root "b", or "a.b" under "a"), so a
  // later Value() names it.
  if (it == node_->end()) return JNode(root_, nullptr, childPath);
  return JNode(root_, &*it, childPath);
}

JNode JNode::FieldIfAny(std::string_view name) const {
  // Only an object goes through Field; anything else gives nothing without raising.
  if (IsObject()) return Field(name);
  const QString childPath = path_.isEmpty()
                                ? QString::fromUtf8(name.data(), int(name.size()))
                                : path_ + QLatin1Char('.') + QString::fromUtf8(name.data(), int(name.size()));
  return JNode(root_, nullptr, childPath);
}

QString JNode::TextIfAny() const {
  // Booleans, null, objects and lists give empty text; numbers go through ToText.
  if (!node_ || !(node_->is_string() || node_->is_number())) return {};
  return Value().ToText();
}

int JNode::Count() const {
  if (!node_ || !node_->is_array()) Fail(Tr::tr("The reply's %1 is not a list").arg(Describe(path_)));
  return static_cast<int>(node_->size());
}

JNode JNode::Child(int index) const {
  // Count() raises first when the node is not a list; a child's path gets "[index]", e.g.
  // "items[0]".
  if (index < 0 || index >= Count()) Fail(Tr::tr("The reply's %1 has no entry %2").arg(Describe(path_)).arg(index));
  return JNode(root_, &(*node_)[size_t(index)], path_ + QStringLiteral("[%1]").arg(index));
}

JValue JNode::Value() const {
  if (!node_) Fail(Tr::tr("The reply has no %1").arg(Describe(path_)));
  JValue v;
  v.where_ = path_;
  switch (node_->type()) {
    case nlohmann::json::value_t::string:
      v.kind_ = JValue::Kind::String;
      v.text_ = QString::fromStdString(node_->get_ref<const std::string&>());
      break;
    case nlohmann::json::value_t::number_integer:
      v.kind_ = JValue::Kind::Number;
      v.isInteger_ = true;
      v.integer_ = node_->get<int64_t>();
      break;
    case nlohmann::json::value_t::number_unsigned: {
      const uint64_t u = node_->get<uint64_t>();
      v.kind_ = JValue::Kind::Number;
      if (u <= uint64_t(std::numeric_limits<int64_t>::max())) {
        v.isInteger_ = true;
        v.integer_ = int64_t(u);
      } else {
        // An unsigned value above INT64_MAX is kept as a double and loses its low digits; ToInt64
        // then reports it out of range.
        v.number_ = double(u);
      }
      break;
    }
    case nlohmann::json::value_t::number_float:
      v.kind_ = JValue::Kind::Number;
      v.number_ = node_->get<double>();
      break;
    case nlohmann::json::value_t::boolean:
      v.kind_ = JValue::Kind::Boolean;
      v.boolean_ = node_->get<bool>();
      break;
    case nlohmann::json::value_t::null:
      v.kind_ = JValue::Kind::Null;
      break;
    default:
      // Objects, lists and any other kind reach here.
      Fail(Tr::tr("The reply's %1 is not a single value").arg(Describe(path_)));
  }
  return v;
}

}  // namespace util::json
