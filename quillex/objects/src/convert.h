#pragma once

// Argument and value conversions between automation Variants and engine types, each failure an
// automation error that names the member and the argument.

#include <string>

#include "automation/dispatch.h"
#include "quillex/engine/value.h"

namespace quillex::objects {

// The i-th argument as a finite double.
double argNumber(const automation::Args& a, std::size_t i);
// As a 32-bit integer (automation rounding).
std::int32_t argInteger(const automation::Args& a, std::size_t i);
// As a Boolean; `fallback` when omitted.
bool argBool(const automation::Args& a, std::size_t i, bool fallback);
// As UTF-8 text.
std::string argText(const automation::Args& a, std::size_t i);
// As a file name: the bytes it stands for (automation::fileNameFromUtf16).
std::string argFileName(const automation::Args& a, std::size_t i);
// The put value of a property put.
double putNumber(const automation::Args& a);

// A property value; objects, arrays and Null are refused.
engine::Value toValue(const automation::Variant& v, std::string_view member);
automation::Variant toVariant(const engine::Value& v);

std::u16string utf16(std::string_view utf8);

}  // namespace quillex::objects
