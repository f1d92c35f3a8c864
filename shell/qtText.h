#pragma once
// The core's UTF-8 texts as QString, at the edge between the core and the
// screens.

#include <QString>

#include <string_view>

namespace velmora {

inline QString Q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace velmora
